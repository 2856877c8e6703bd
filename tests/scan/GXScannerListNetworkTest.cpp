// The scanner listing when a network scanner host does not answer: this computer's scanners
// must come at once, and the wait for the network search must end. The test makes a network of its
// own (a network namespace) with a host on it that takes connections and never answers, and a
// scanner configuration naming that host beside the library's synthetic test devices.
#include "editor/GXScanDialog.h"
#include "support/ProcessEvents.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The network namespace of this process, with its loopback up; false where none can be made.
bool IsolateNetwork() {
    const uid_t uid = ::geteuid();
    if (::unshare(CLONE_NEWNET) != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
            return false;
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
    }
    const int handle = ::socket(AF_INET, SOCK_DGRAM, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    request.ifr_flags = IFF_UP | IFF_RUNNING;
    const bool up = handle >= 0 && ::ioctl(handle, SIOCSIFFLAGS, &request) == 0;
    if (handle >= 0)
        ::close(handle);
    return up;
}

// A host on the scanner port that takes connections and never says a word.
class TSilentHost {
public:
    bool Start() {
        FSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(6566);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (FSocket < 0 || ::bind(FSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) ||
            ::listen(FSocket, 8) != 0)
            return false;
        FThread = std::thread([this] {
            for (int client; (client = ::accept(FSocket, nullptr, nullptr)) >= 0;) {
                ++FConnections;
                FClients.push_back(client);
            }
        });
        return true;
    }
    ~TSilentHost() {
        if (FSocket >= 0)
            ::shutdown(FSocket, SHUT_RDWR);
        if (FThread.joinable())
            FThread.join();
        for (int client : FClients)
            ::close(client);
        if (FSocket >= 0)
            ::close(FSocket);
    }
    int Connections() const { return FConnections; }

private:
    int FSocket = -1;
    std::thread FThread;
    std::vector<int> FClients;
    std::atomic<int> FConnections{0};
};

TEST(GXScannerListNetwork, LocalScannersComeAtOnceAndTheSilentNetworkIsNotWaitedFor) {
    if (!IsolateNetwork())
        GTEST_SKIP() << "no network namespace can be made here";
    TSilentHost host;
    ASSERT_TRUE(host.Start());

    const fs::path folder =
        fs::temp_directory_path() / ("lumivex-sane-net-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "dll.conf") << "net\ntest\n";
    std::ofstream(folder / "net.conf") << "127.0.0.1\n";
    std::ofstream(folder / "test.conf") << "number_of_devices 2\n";
    ::setenv("SANE_CONFIG_DIR", folder.c_str(), 1);

    // Held to the end of the process, as in the other scanner tests: a backend unloaded at exit
    // would leave its memory looking leaked to the leak checker.
    static const TGXScanSession* const session = new TGXScanSession;
    ASSERT_TRUE(session->Started());

    int argc = 1;
    char name[] = "lumivex_scan_network_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    {
        TGXScannerList list;
        list.SetSearchProgram(QStringLiteral(LUMIVEX_SCANNERS_TOOL));
        list.SetNetworkWait(3000);
        QSignalSpy listed(&list, &TGXScannerList::Listed);
        list.Refresh();
        ASSERT_TRUE(ProcessEventsUntil([&] { return listed.count() >= 1; }, 20s));
        // This computer's scanners, while the network host is still being asked.
        std::vector<std::string> names;
        for (const TGXScannerDevice& device : list.Devices())
            names.push_back(device.Name);
        EXPECT_EQ(names, (std::vector<std::string>{"test:0", "test:1"}));
        EXPECT_TRUE(list.IsListing());

        // The network search never answers: the wait ends, and what was found stays.
        ASSERT_TRUE(ProcessEventsUntil([&] { return !list.IsListing(); }, 60s));
        EXPECT_GT(host.Connections(), 0) << "the network host was asked";
        EXPECT_EQ(list.Devices().size(), 2u);
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

} // namespace
