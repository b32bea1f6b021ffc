#include "dav/secretstore.h"
