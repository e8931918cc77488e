// The proxies pool's entries, its health record and the settings that make it.
#include "harvest/net/proxylist.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "harvest/base/enginesettings.h"
#include "harvest/net/proxypool.h"
#include "support/testsupport.h"

namespace zoqa::test {
namespace {

TEST(ProxyList, ReadsBothSchemesWithAndWithoutCredentials) {
  TProxyEntry plain = ParseProxy("HTTP://10.0.0.1:8080");
  EXPECT_EQ(plain.Scheme, "http");
  EXPECT_EQ(plain.Label(), "10.0.0.1:8080");
  EXPECT_EQ(plain.Shown(), "http://10.0.0.1:8080");
  // The password may hold ":" and "@"; the host follows the last "@".
  TProxyEntry secured = ParseProxy("socks5h://ann:pa:ss@word@proxy.example.net:1080/");
  EXPECT_EQ(secured.User, "ann");
  EXPECT_EQ(secured.Password, "pa:ss@word");
  EXPECT_EQ(secured.Address(), "socks5h://proxy.example.net:1080");
  EXPECT_EQ(secured.Shown(), "socks5h://ann:***@proxy.example.net:1080");
}

TEST(ProxyList, RefusesMalformedLinesByNumberWithoutShowingThePassword) {
  for (const char* bad : {"10.0.0.1:8080", "ftp://h:1", "http://h", "http://h:0", "http://h:70000",
                          "http://h:8o", "http://:80", "http://a b:80", "http://secret@h:80"}) {
    EXPECT_THROW(ParseProxy(bad), std::invalid_argument) << bad;
  }
  std::string file = "# pool\n\nhttp://a:1\r\n  # spare\nhttp://u:hunter2@bad host:3\n";
  try {
    ParseProxyFile(file, "proxies.txt");
    FAIL() << "a malformed line was taken";
  } catch (const TProxyListError& e) {
    EXPECT_NE(std::string(e.what()).find("proxies.txt line 5"), std::string::npos) << e.what();
    EXPECT_EQ(std::string(e.what()).find("hunter2"), std::string::npos) << e.what();
  }
  EXPECT_THROW(ParseProxyList({"http://a:1", "http://b"}), TProxyListError);
  EXPECT_EQ(ParseProxyFile("# none\n\n", "f").size(), 0u);
}

TEST(ProxyList, SettingsMakeOnePoolOfListAndFileOrRefuseToStart) {
  TempDir dir;
  std::string ini = dir.File("zqclient.cfg");
  std::ofstream(dir.File("pool.txt")) << "# spare ones\nsocks5h://u:p@10.0.0.3:1080\n";
  std::ofstream(ini) << "[net]\nProxies=http://10.0.0.1:8080, http://10.0.0.2:8080\n"
                        "ProxyFile=pool.txt\n";
  TEngineSettings settings = LoadEngineSettings(ini);
  EXPECT_EQ(InstallProxyPool(settings), "");
  ASSERT_NE(ProxyPool(), nullptr);
  EXPECT_EQ(ProxyPool()->Size(), 3);
  EXPECT_EQ(ProxyPool()->Entry(2).Label(), "10.0.0.3:1080");

  std::ofstream(dir.File("pool.txt"), std::ios::app) << "10.0.0.4:1080\n";
  std::string error = InstallProxyPool(LoadEngineSettings(ini));
  EXPECT_NE(error.find("line 3"), std::string::npos) << error;
  EXPECT_EQ(ProxyPoolError(), error);
  EXPECT_EQ(ProxyPool(), nullptr);
  EXPECT_EQ(InstallProxyPool(TEngineSettings{}), "");
  EXPECT_EQ(ProxyPool(), nullptr);  // no pool: the one address, as before
}

TEST(ProxyPoolHealth, BindsTheLeastLoadedAndBenchesAfterFailuresInARow) {
  TProxyPool pool({ParseProxy("http://a:1"), ParseProxy("http://b:2"), ParseProxy("http://c:3")},
                  {200, 3});
  EXPECT_EQ(pool.Acquire(egBaidu), 0);
  EXPECT_EQ(pool.Acquire(egSogou), 1);  // fewest of the engine, then fewest of all
  EXPECT_EQ(pool.Acquire(egBaidu), 2);
  EXPECT_EQ(pool.Acquire(egBaidu), 1);
  pool.Release(0, egBaidu);
  EXPECT_EQ(pool.Acquire(egBaidu), 0);

  // A success between failures starts the count again.
  pool.ConnectFailed(1);
  pool.ConnectFailed(1);
  pool.Connected(1);
  EXPECT_FALSE(pool.ConnectFailed(1));
  EXPECT_FALSE(pool.ConnectFailed(1));
  EXPECT_TRUE(pool.ConnectFailed(1));
  EXPECT_FALSE(pool.ConnectFailed(1));  // already benched
  EXPECT_TRUE(pool.Benched(1));
  EXPECT_FALSE(pool.Usable(1, eg360));
  EXPECT_EQ(pool.HealthyCount(), 2);
  EXPECT_EQ(pool.Stats(1).Benches, 1);
  for (int i = 0; i < 4; ++i) EXPECT_NE(pool.Acquire(eg360), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(pool.HealthyCount(), 3);
  EXPECT_TRUE(pool.Usable(1, eg360));
}

}  // namespace
}  // namespace zoqa::test
