// zoqa-cli proxies and the proxies pool of run: the pool listed without passwords, each
// engine's home page asked through each proxy, a malformed entry keeping run from starting,
// and run's closing line per proxy. The loopback world is itself a working proxy.
#include <QCoreApplication>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/loopbackworld.h"
#include "support/testsupport.h"

namespace zoqa::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class CliProxiesTest : public ::testing::Test {
 protected:
  // RunCli starts the program with QProcess, which expects the application object.
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "test_cli";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
  }

  std::string WorldProxy(const std::string& credentials = "") const {
    return "http://" + credentials + world.ProxyAddress();
  }
  CliResult Cli(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"--home", home.Path()};
    all.insert(all.end(), args.begin(), args.end());
    return RunCli(all);
  }

  TLoopbackWorld world;
  TempDir home;
};

TEST_F(CliProxiesTest, ListsThePoolWithoutPasswordsAndChecksEveryEngineThroughEachProxy) {
  for (const char* host : {"www.baidu.com", "www.sogou.com", "www.so.com"}) {
    world.Route(host, "/", TWorldResponse::Page("<html>home</html>"));
  }
  WriteFileBytes(home.File("zqclient.cfg"),
                 "[net]\nProxies=" + WorldProxy("ann:hunter2@") + ", socks5h://127.0.0.1:1\n");
  CliResult listed = Cli({"proxies"});
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  EXPECT_EQ(listed.out, WorldProxy("ann:***@") + "\nsocks5h://127.0.0.1:1\n");

  CliResult checked = Cli({"proxies", "--check"});
  ASSERT_EQ(checked.exitCode, 0) << checked.err;
  EXPECT_THAT(checked.out,
              HasSubstr("  百度: OK, 17 bytes\n  搜狗: OK, 17 bytes\n  360: OK, 17 bytes\n"
                        "socks5h://127.0.0.1:1\n  百度: "));
  EXPECT_THAT(checked.out + checked.err, Not(HasSubstr("hunter2")));
  EXPECT_EQ(world.Count({"www.baidu.com", "/"}), 1);
}

TEST_F(CliProxiesTest, RunRefusesAMalformedPoolAndEndsWithALinePerProxy) {
  WriteFileBytes(home.File("pool.txt"), "# ours\nhttp://u:hunter2@host-without-port\n");
  WriteFileBytes(home.File("zqclient.cfg"), "[net]\nProxyFile=pool.txt\n");
  CliResult refused = Cli({"run", "--engines", "baidu", "--max-seconds", "1", "kw"});
  EXPECT_NE(refused.exitCode, 0);
  EXPECT_THAT(refused.err, HasSubstr("pool.txt line 2"));
  EXPECT_THAT(refused.err, Not(HasSubstr("hunter2")));
  EXPECT_EQ(Cli({"list"}).out, "");  // no task was added

  WriteFileBytes(home.File("zqclient.cfg"), "[net]\nProxies=" + WorldProxy() + "\n");
  CliResult run = Cli({"run", "--engines", "baidu", "--max-seconds", "1", "kw"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_THAT(run.err, HasSubstr("代理 " + world.ProxyAddress() +
                                 "：结果页 0，抓取 0，验证页面 0，停用 0\n"));
  EXPECT_GE(world.Count({"www.baidu.com", "/s?"}), 1);
}

}  // namespace
}  // namespace zoqa::test
