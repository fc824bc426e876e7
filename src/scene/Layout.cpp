#include "scene/Layout.h"
