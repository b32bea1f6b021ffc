#include "dav/multistatus.h"
