// lumivex-scanners: lists every scanner, those found over the network too, one per line (see
// GXScannerDeviceLine). The program runs it for the network search so that a host that never
// answers holds up only this process, which it ends when it has waited long enough.
#include "scan/GXScanner.h"

#include <cstdio>

int main() {
    std::vector<TGXScannerDevice> devices;
    const TGXScanResult result = GXListScanners(devices, false);
    if (!result) {
        std::fprintf(stderr, "lumivex-scanners: %s\n", result.Message.c_str());
        return 1;
    }
    for (const TGXScannerDevice& device : devices)
        std::printf("%s\n", GXScannerDeviceLine(device).c_str());
    return 0;
}
