#pragma once

#include "guimisc/xml/DoubleContainer.h"

using DoubleContainer = guimisc::xml::DoubleContainer;
