#include "case/Utils.h"
