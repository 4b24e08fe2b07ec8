#pragma once

#include "common/exception/FileOpenException.h"
#include "common/exception/InvalidFileFormatException.h"
#include "common/exception/RuntimeException.h"
