// layout engine
#include "layout/layout.hpp"
