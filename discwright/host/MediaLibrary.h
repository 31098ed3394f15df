#pragma once
// The editor's media library as DiscWright sees it: one include for all of its contract.

#include "discwright/host/MediaFormat.h"
#include "discwright/host/MediaReader.h"
#include "discwright/host/EditList.h"
#include "discwright/host/MediaSources.h"
#include "discwright/host/Multiplexer.h"
#include "discwright/host/Track.h"
