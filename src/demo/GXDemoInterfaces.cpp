#include "demo/GXDemoInterfaces.h"

const TGXGuid IGXDemoParticipant::kInterfaceGuid =
    TGXGuid::FromString("{337C31B6-B4C2-4951-AE25-F7644D01E59E}");
