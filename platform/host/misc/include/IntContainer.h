#pragma once

#include "guimisc/xml/IntContainer.h"

using IntContainer = guimisc::xml::IntContainer;
