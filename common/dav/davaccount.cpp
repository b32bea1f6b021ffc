#include "dav/davaccount.h"
