// The plug-in's RTU types and data types, registered with the host.
#pragma once

// Registers the RTU types when the host lacks RTU type 7, and the data types
// when it lacks data type 204.
void RegisterTypes();
