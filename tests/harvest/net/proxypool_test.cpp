// Harvesting through the proxies pool: three loopback forward proxies in front of the
// loopback world, gates per proxy, the pool's multiplication of pages, and the benching of a
// proxy that answers with verification pages or cannot be reached.
#include "harvest/net/proxypool.h"

#include <gtest/gtest.h>

#include "harvest/net/proxycheck.h"

#include "harvest/harvestfixture.h"
#include "support/loopbackproxy.h"

namespace zoqa::test {
namespace {

constexpr int kPageMs = 300;
const char kSearches[] = "http://www.baidu.com/s?";

class ProxyPoolTest : public HarvestTest {
 protected:
  ProxyPoolTest() {
    for (auto& p : proxies) p = std::make_unique<TLoopbackProxy>(world.Port());
    // Each keyword's result page leads to one result of its own, so the crawler's requests
    // show which keyword's harvester started it.
    world.RouteFn("www.baidu.com", "/s?", [](const TWorldRequest& r) {
      std::string key = r.Target.substr(r.Target.find("wd=") + 3, 2);
      return TWorldResponse::Page(
          BaiduResultPage({}, {{"result " + key, "http://www.baidu.com/link?url=" + key}}));
    });
    world.RoutePrefix("www.baidu.com", "/link", TWorldResponse::Page("<html>moved on</html>"));
    FastGates(kPageMs, 10);
  }
  ~ProxyPoolTest() override { SetProxyPool(nullptr); }

  std::shared_ptr<TProxyPool> UsePool(const std::vector<std::string>& urls,
                                      TProxyPoolTimes times = {}) {
    std::vector<TProxyEntry> entries;
    for (const auto& url : urls) entries.push_back(ParseProxy(url));
    auto pool = std::make_shared<TProxyPool>(entries, times);
    SetProxyPool(pool);
    return pool;
  }

  // Result pages asked through the proxies while three Baidu harvesters run for `ms`.
  int SearchesInWindow(int ms) {
    int before = 0;
    for (auto& p : proxies) before += p->Count(kSearches);
    for (const char* key : {"k0", "k1", "k2"}) Start(egBaidu, key);
    PumpEvents(ms);
    StopEverything();
    int after = 0;
    for (auto& p : proxies) after += p->Count(kSearches);
    return after - before;
  }

  std::vector<std::string> StatusTexts() const {
    std::vector<std::string> texts;
    for (const auto& r : sink.Reports(hkStatus)) texts.push_back(Utf8(r.Info.StatusText));
    return texts;
  }

  std::unique_ptr<TLoopbackProxy> proxies[3];
};

TEST_F(ProxyPoolTest, ThreeProxiesGiveThreeTimesThePagesEachWithinItsGates) {
  UsePool({proxies[0]->Url()});
  int one = SearchesInWindow(2400);
  std::int64_t threeFrom = SteadyMs();
  UsePool({"http://zoqa:s3cret@127.0.0.1:" + std::to_string(proxies[0]->Port()), proxies[1]->Url(),
           proxies[2]->Url()});
  int three = SearchesInWindow(2400);
  EXPECT_GE(three, one * 5 / 2) << "one proxy " << one << ", three proxies " << three;
  EXPECT_EQ(proxies[0]->LastAuthorization(), "Basic em9xYTpzM2NyZXQ=");

  for (auto& p : proxies) {
    auto searches = p->Passages(kSearches, threeFrom);
    ASSERT_GE(searches.size(), 3u);
    // A harvester's first request through a proxy also sets up its connection, so it may
    // arrive late and close to the next one: the gaps after it show the gate.
    std::vector<std::int64_t> at;
    for (std::size_t i = 1; i < searches.size(); ++i) at.push_back(searches[i].AtMs);
    ExpectSpaced(at, kPageMs / 2, "search through port " + std::to_string(p->Port()));
    // One keyword per proxy, and its crawlers went the same way.
    auto keyOf = [](const std::string& url) { return url.substr(url.find("wd=") + 3, 2); };
    std::string key = keyOf(searches.front().Url);
    for (const auto& search : searches) EXPECT_EQ(keyOf(search.Url), key);
    for (const auto& link : p->Passages("http://www.baidu.com/link?url=", threeFrom)) {
      EXPECT_EQ(link.Url.substr(link.Url.size() - 2), key);
    }
  }
  for (const auto& text : StatusTexts()) EXPECT_EQ(text.find("s3cret"), std::string::npos);
}

TEST_F(ProxyPoolTest, AVerificationPageBenchesOnlyThatProxyForThatEngine) {
  proxies[0]->AnswerItself(kSearches,
                           "<html><title>百度安全验证</title></html>" + PageOfSize(2000));
  auto pool = UsePool({proxies[0]->Url(), proxies[1]->Url()});
  Start(egBaidu, "k0");
  Start(egBaidu, "k1");
  ASSERT_TRUE(PumpUntil([&] { return proxies[1]->Count(kSearches) >= 5; }, 15000));
  StopEverything();

  EXPECT_EQ(proxies[0]->Count(kSearches), 1);
  EXPECT_TRUE(pool->Gate(0, egBaidu).BackingOff());
  EXPECT_FALSE(pool->Gate(1, egBaidu).BackingOff());
  EXPECT_TRUE(pool->Usable(0, egSogou));
  EXPECT_FALSE(TEngineGate::For(egBaidu).BackingOff());
  EXPECT_EQ(pool->Stats(0).Verifications, 1);
  std::string label = "127.0.0.1:" + std::to_string(proxies[0]->Port());
  std::vector<std::string> texts = StatusTexts();
  EXPECT_NE(
      std::find(texts.begin(), texts.end(), "百度要求安全验证，60 秒后重试（代理 " + label + "）"),
      texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(),
                      "改用代理 127.0.0.1:" + std::to_string(proxies[1]->Port())),
            texts.end());
}

TEST_F(ProxyPoolTest, ADeadProxyIsBenchedForEveryEngineAndComesBack) {
  proxies[0]->Stop();
  auto pool = UsePool({proxies[0]->Url(), proxies[1]->Url()}, {1500, 3});
  Start(egBaidu, "k0");
  ASSERT_TRUE(PumpUntil([&] { return proxies[1]->Count(kSearches) >= 2; }, 15000));
  EXPECT_TRUE(pool->Benched(0));
  EXPECT_FALSE(pool->Usable(0, eg360));
  EXPECT_EQ(pool->HealthyCount(), 1);
  EXPECT_EQ(pool->Stats(0).Benches, 1);
  std::vector<std::string> texts = StatusTexts();
  EXPECT_NE(
      std::find(texts.begin(), texts.end(),
                "代理 127.0.0.1:" + std::to_string(proxies[0]->Port()) + " 连接失败，停用 2 秒"),
      texts.end());
  ASSERT_TRUE(PumpUntil([&] { return !pool->Benched(0); }, 5000));
  EXPECT_EQ(pool->HealthyCount(), 2);
}

TEST_F(ProxyPoolTest, WithEveryProxyBenchedHarvestersWaitAndStopAtOnce) {
  proxies[0]->Stop();
  auto pool = UsePool({proxies[0]->Url()}, {60000, 3});
  auto harvester = Start(egBaidu, "k0");
  ASSERT_TRUE(PumpUntil([&] { return pool->Benched(0); }, 15000));
  ASSERT_TRUE(PumpUntil(
      [&] {
        auto texts = StatusTexts();
        return std::find(texts.begin(), texts.end(), "没有可用的代理，等待中...") != texts.end();
      },
      5000));
  std::int64_t stopAt = SteadyMs();
  StopEverything();
  EXPECT_LT(SteadyMs() - stopAt, 5000);
}

TEST_F(ProxyPoolTest, ACheckAsksTheHomePageThroughTheProxyWithinItsGate) {
  // The gate spaces its grants: the second check's request leaves at least one interval after
  // the first check began, however long either request takes to set up.
  constexpr int kCheckGateMs = 1000;
  FastGates(kCheckGateMs, 10);
  world.Route("www.baidu.com", "/", TWorldResponse::Page("<html>home</html>"));
  auto pool = UsePool({proxies[0]->Url(), "socks5h://127.0.0.1:1"});
  std::int64_t firstCheck = SteadyMs();
  EXPECT_EQ(CheckProxy(pool, 0, egBaidu), "OK, 17 bytes");
  EXPECT_EQ(CheckProxy(pool, 0, egBaidu), "OK, 17 bytes");
  auto asked = proxies[0]->Passages("http://www.baidu.com/");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_GE(asked[1].AtMs - firstCheck, kCheckGateMs);
  EXPECT_NE(CheckProxy(pool, 1, egSogou).rfind("OK", 0), 0u);
}

}  // namespace
}  // namespace zoqa::test
