// The controller's parameter table, compiled into the controls' tests so that the effect
// pages' tags can be checked against the parameters' keys without linking the plug-in.
#include "plugin/core/ParameterTable.cpp"
