// A format source two folders down that reads an engine internal.
#include "engine/Voice.h"
