#include "platform/core/Exceptions.h"
