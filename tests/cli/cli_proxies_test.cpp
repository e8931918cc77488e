// zoqa-cli proxies and the proxies pool of run: the pool listed without passwords, a failed
// look through each proxy, a malformed entry keeping run from starting, and run's closing
// line per proxy. Nothing listens on port 1 of the loopback address.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/testsupport.h"

namespace zoqa::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class CliProxiesTest : public ::testing::Test {
 protected:
  CliResult Cli(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"--home", home.Path()};
    all.insert(all.end(), args.begin(), args.end());
    return RunCli(all);
  }
  void Settings(const std::string& net) {
    WriteFileBytes(home.File("zqclient.cfg"), "[net]\n" + net + "\n");
  }

  TempDir home;
};

TEST_F(CliProxiesTest, ListsThePoolWithoutPasswordsAndLooksThroughEachProxy) {
  Settings("Proxies=http://ann:hunter2@127.0.0.1:1, socks5h://127.0.0.1:1");
  CliResult listed = Cli({"proxies"});
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  EXPECT_EQ(listed.out, "http://ann:***@127.0.0.1:1\nsocks5h://127.0.0.1:1\n");

  CliResult checked = Cli({"proxies", "--check"});
  ASSERT_EQ(checked.exitCode, 0) << checked.err;
  EXPECT_THAT(checked.out, HasSubstr("http://ann:***@127.0.0.1:1\n  百度: "));
  EXPECT_THAT(checked.out, HasSubstr("socks5h://127.0.0.1:1\n  百度: "));
  EXPECT_THAT(checked.out, HasSubstr("\n  360: "));
  EXPECT_THAT(checked.out, Not(HasSubstr("OK")));
  EXPECT_THAT(checked.out + checked.err, Not(HasSubstr("hunter2")));
}

TEST_F(CliProxiesTest, RunRefusesAMalformedPoolAndEndsWithALinePerProxy) {
  WriteFileBytes(home.File("pool.txt"), "# ours\nhttp://u:hunter2@host-without-port\n");
  Settings("ProxyFile=pool.txt");
  CliResult refused = Cli({"run", "--engines", "baidu", "--max-seconds", "1", "kw"});
  EXPECT_NE(refused.exitCode, 0);
  EXPECT_THAT(refused.err, HasSubstr("pool.txt line 2"));
  EXPECT_THAT(refused.err, Not(HasSubstr("hunter2")));
  EXPECT_EQ(Cli({"list"}).out, "");  // no task was added

  // The search fails to connect three times in a row: the proxy is benched.
  Settings("Proxies=http://127.0.0.1:1");
  CliResult run = Cli({"run", "--engines", "baidu", "--max-seconds", "2", "kw"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_THAT(run.err, HasSubstr("代理 127.0.0.1:1 连接失败，停用 300 秒"));
  EXPECT_THAT(run.err, HasSubstr("代理 127.0.0.1:1：结果页 0，抓取 0，验证页面 0，停用 1\n"));
}

}  // namespace
}  // namespace zoqa::test
