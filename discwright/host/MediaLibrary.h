#pragma once
// The editor's media library as DiscWright sees it: one include for all of its contract.

#include "discwright/host/MediaFormat.h"
#include "discwright/host/MediaReader.h"
