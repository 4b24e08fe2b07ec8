#pragma once

#include "guimisc/xml/XmlAttributeContainer.h"

using XmlAttributeContainer = guimisc::xml::XmlAttributeContainer;
