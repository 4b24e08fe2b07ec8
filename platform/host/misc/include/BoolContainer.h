#pragma once

#include "guimisc/xml/BoolContainer.h"

using BoolContainer = guimisc::xml::BoolContainer;
