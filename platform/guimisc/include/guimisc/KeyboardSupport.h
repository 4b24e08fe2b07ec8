#pragma once

#include "MouseSupport.h"
