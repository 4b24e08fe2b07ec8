/*
 * Gives the enum container template of guimisc::xml a name outside that namespace.
 */
#pragma once

#include "guimisc/xml/EnumContainerT.h"

template <typename E>
using EnumContainerT = guimisc::xml::EnumContainerT<E>;
