#pragma once

#include "guimisc/xml/CompositeContainer.h"

using CompositeContainer = guimisc::xml::CompositeContainer;
