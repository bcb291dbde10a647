// The controller's parameter table, compiled into the controls' tests so that the effect
// pages' tags can be checked against the parameters' keys without linking the plug-in (the
// engine gives the parameters' starting values).
#include "plugin/core/ParameterTable.cpp"
