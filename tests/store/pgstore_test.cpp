// The team store's own parts: its URL, its schema and migrations, the login failures, the
// database's uniqueness under concurrent writers, and copying stores both ways.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTimer>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

#include "harvest/net/storehold.h"
#include "store/pgschema.h"
#include "store/pgstore.h"
#include "store/sqlitestore.h"
#include "store/storecopy.h"
#include "storefixture.h"
#include "support/pgtestdb.h"
#include "support/silentlistener.h"

namespace zoqa {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(StoreUrlTest, PasswordsAreMaskedAndMalformedUrlsRefused) {
  TStoreUrl url("postgresql://team:s3cr%40t@db.office:6543/zoqa?sslmode=require");
  EXPECT_EQ(url.Masked(), "postgresql://team:***@db.office:6543/zoqa?sslmode=require");
  EXPECT_EQ(url.Label(), "db.office:6543/zoqa");
  EXPECT_EQ(url.Password(), "s3cr@t");
  EXPECT_EQ(url.Scrub("login s3cr@t failed"), "login *** failed");
  EXPECT_FALSE(url.HasConnectTimeout());
  EXPECT_EQ(TStoreUrl("postgres://h/db?password=pw&connect_timeout=3").Masked(),
            "postgres://h/db?password=***&connect_timeout=3");
  EXPECT_TRUE(TStoreUrl("postgresql://h/db?connect_timeout=3").HasConnectTimeout());
  EXPECT_EQ(TStoreUrl("postgresql://u@h/db").Masked(), "postgresql://u@h/db");
  for (const char* bad : {"mysql://h/db", "postgresql://h:99999/db", "postgresql://h/db?x=1",
                          "postgresql://h", "/var/lib/zoqa"}) {
    EXPECT_THROW(TStoreUrl{bad}, EStoreUrl) << bad;
  }
  try {
    TStoreUrl("postgresql://u:hunter2@h:0/db");
    FAIL();
  } catch (const EStoreUrl& e) {
    EXPECT_THAT(e.what(), Not(HasSubstr("hunter2")));
  }
}

class PgStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::EnsureCoreApp();
    ZOQA_REQUIRE_PG(pg);
  }
  std::unique_ptr<TPgStore> Store() { return std::make_unique<TPgStore>(TStoreUrl(pg.Url())); }
  int Init() {
    TPgConnection connection{TStoreUrl(pg.Url())};
    return InitPgSchema(connection);
  }
  std::string SchemaError() {
    try {
      Store();
    } catch (const EStoreSchema& e) {
      return e.what();
    }
    return "(opened)";
  }

  // A new local store file in `dir` whose keyword "a" holds `count` companies 甲0, 甲1, ...
  static std::unique_ptr<TKeyListInfo> LocalStore(const test::TempDir& dir, int count) {
    ProvisionStoreFile(dir.File("Data/users"));
    auto local =
        std::make_unique<TKeyListInfo>(std::make_unique<TSQLiteStore>(dir.File("Data/users")));
    local->AddKey("a");
    for (int i = 0; i < count; ++i) {
      local->AddCompany("a", test::Company("甲" + std::to_string(i), "1"));
    }
    return local;
  }

  test::PgTestDb pg;
};

TEST_F(PgStoreTest, SchemaIsCreatedOnceAndANewerOneIsLeftAlone) {
  EXPECT_THAT(SchemaError(), HasSubstr("run `zoqa-cli store init`"));
  EXPECT_EQ(Init(), kPgSchemaVersion);
  EXPECT_EQ(Init(), kPgSchemaVersion);
  EXPECT_EQ(pg.Query("select count(*) from schema_version"), std::to_string(kPgSchemaVersion));
  EXPECT_EQ(SchemaError(), "(opened)");

  pg.Query("insert into schema_version(version) values (99)");
  EXPECT_THAT(SchemaError(), HasSubstr("newer"));
  EXPECT_THROW(Init(), EStoreSchema);
  EXPECT_EQ(pg.Query("select max(version) from schema_version"), "99");
}

TEST_F(PgStoreTest, LoginFailuresNameTheStoreButNeverThePassword) {
  std::string url = test::PgUrlFor(test::PgTestDb::ServerUrl(), pg.Name());
  std::size_t colon = url.find(':', url.find("://") + 3);
  std::string wrong = url.substr(0, colon + 1) + "Wr0ngPassw0rd" + url.substr(url.find('@'));
  try {
    TPgConnection connection{TStoreUrl(wrong)};
    FAIL();
  } catch (const EPgError& e) {
    EXPECT_TRUE(e.ConnectionLost());
    EXPECT_THAT(e.what(), HasSubstr("password authentication failed"));
    EXPECT_THAT(e.what(), Not(HasSubstr("Wr0ngPassw0rd")));
  }
  EXPECT_THROW(TPgConnection{TStoreUrl("postgresql://u:p@127.0.0.1:1/db")}, EPgError);
}

TEST_F(PgStoreTest, ConcurrentWritersStoreEachNameOnce) {
  Init();
  std::string keyId = Store()->AddKey("shared", 1);
  constexpr int kWriters = 4, kNames = 150;
  std::atomic<int> stored{0}, duplicates{0};
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&] {
      auto store = Store();
      EXPECT_EQ(store->AddKey("SHARED", 2), keyId);  // the keyword once, whoever adds it
      for (int i = 0; i < kNames; ++i) {
        TCompany company = test::Company("公司" + std::to_string(i), "139");
        TStoreAdd result = store->AddCompany(keyId, company);
        ++(result == TStoreAdd::Stored ? stored : duplicates);
      }
    });
  }
  for (auto& writer : writers) writer.join();
  EXPECT_EQ(stored.load(), kNames);
  EXPECT_EQ(duplicates.load(), kNames * (kWriters - 1));
  EXPECT_EQ(pg.Query("select count(*) from tbl_list"), std::to_string(kNames));
  EXPECT_EQ(pg.Query("select listcount from tbl_key"), std::to_string(kNames));
  EXPECT_EQ(pg.Query("select count(*) from tbl_key"), "1");
}

// The server drops the connection (as when it restarts): companies read meanwhile wait in
// memory and pages wait for them; once the connection is back both are written.
TEST_F(PgStoreTest, ALostConnectionKeepsCompaniesAndPagesUntilItIsBack) {
  Init();
  TKeyListInfo store(Store());
  std::vector<bool> lost;
  store.OnStoreLost = [&](TKeyListInfo&, bool now) { lost.push_back(now); };
  store.AddKey("k");
  store.SetLastPage("k", 1, egBaidu);
  pg.Query("select pg_terminate_backend(pid) from pg_stat_activity where datname = '" + pg.Name() +
           "' and pid <> pg_backend_pid()");
  store.AddCompany("k", test::Company("断线时的公司", "139"));
  store.SetLastPage("k", 2, egBaidu);
  store.AddCompany("k", test::Company("断线后的公司", "139"));
  EXPECT_TRUE(store.Holding());
  EXPECT_TRUE(TStoreHold::Any());  // harvesters start no new crawl meanwhile
  EXPECT_EQ(store.HeldCount(), 2u);
  EXPECT_EQ(pg.Query("select lastpage || '/' || count(listid) from tbl_key left join tbl_list "
                     "on keyid = id group by lastpage"),
            "1/0");
  ASSERT_TRUE(test::SpinUntil([&] { return !store.Holding(); }, 20000));
  EXPECT_EQ(lost, (std::vector<bool>{true, false}));
  EXPECT_FALSE(TStoreHold::Any());
  EXPECT_EQ(pg.Query("select lastpage || '/' || count(listid) from tbl_key left join tbl_list "
                     "on keyid = id group by lastpage"),
            "2/2");
  EXPECT_EQ(store.CountCompanies("k"), 2);
}

// What another machine stores reaches a store that watches: its keywords, and its companies
// under a keyword whose companies are in memory here.
TEST_F(PgStoreTest, AWatchingStoreTakesInWhatOtherMachinesStore) {
  Init();
  TKeyListInfo here(Store()), other(Store());
  std::vector<std::string> keys, companies;
  here.OnKeyAdded = [&](TKeyListInfo&, TKeyData& key) { keys.push_back(key.KeyStr); };
  here.OnCompanyAdded = [&](TKeyListInfo&, const std::string&, const TCompany& c) {
    companies.push_back(Cp936ToUtf8(c.GetName()));
  };
  here.AddKey("mine");
  here.WatchOthers(50);
  other.LoadKeys();
  other.AddKey("theirs");
  other.AddCompany("theirs", test::Company("他们的一号", "139"));
  ASSERT_TRUE(test::SpinUntil([&] { return keys.size() == 2; }, 10000));
  EXPECT_EQ(keys[1], "theirs");
  // As the window does when it lists them; what is stored right after is taken in.
  here.LoadCompanies("theirs");
  here.AddCompany("theirs", test::Company("我们的公司", "139"));
  other.AddCompany("theirs", test::Company("他们的二号", "139"));
  ASSERT_TRUE(test::SpinUntil([&] { return companies.size() == 2; }, 10000));
  test::SpinUntil([] { return false; }, 300);  // later polls add nothing twice
  EXPECT_THAT(companies, ::testing::ElementsAre("我们的公司", "他们的二号"));
  EXPECT_EQ(here.FindKey("theirs")->ListCount, 3);
}

// The server's postmaster stopped: new connections are accepted by the system but never
// answered, as by a server gone without a word. Continued when it goes out of scope.
class TSilentServer {
 public:
  explicit TSilentServer(const test::PgTestDb& pg) {
    std::ifstream pidFile(pg.Query("show data_directory") + "/postmaster.pid");
    pidFile >> pid_;
    if (pid_ > 0) kill(pid_, SIGSTOP);
  }
  ~TSilentServer() { Answer(); }
  void Answer() {
    if (pid_ > 0) kill(pid_, SIGCONT);
    pid_ = 0;
  }
  bool Stopped() const { return pid_ > 0; }

 private:
  pid_t pid_ = 0;
};

// Trying again to reach a server that does not answer never blocks the main thread; once it
// answers the kept company is written.
TEST_F(PgStoreTest, ReconnectingToASilentServerNeverBlocksTheMainThread) {
  Init();
  TKeyListInfo store(std::make_unique<TPgStore>(TStoreUrl(
      pg.Url() + (pg.Url().find('?') == std::string::npos ? "?" : "&") + "connect_timeout=6")));
  store.AddKey("k");
  pg.Query("select pg_terminate_backend(pid) from pg_stat_activity where datname = '" + pg.Name() +
           "' and pid <> pg_backend_pid()");
  TSilentServer silent(pg);
  ASSERT_TRUE(silent.Stopped());
  store.AddCompany("k", test::Company("静默时的公司", "139"));
  ASSERT_TRUE(store.Holding());
  // The first try starts after 1 s and would block for connect_timeout.
  using Clock = std::chrono::steady_clock;
  Clock::duration longest{};
  Clock::time_point last = Clock::now();
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    longest = std::max(longest, Clock::now() - last);
    last = Clock::now();
  });
  tick.start(10);
  test::SpinUntil([] { return false; }, 4000);
  EXPECT_LT(std::max(longest, Clock::now() - last), std::chrono::seconds(3));
  EXPECT_TRUE(store.Holding());
  silent.Answer();
  ASSERT_TRUE(test::SpinUntil([&] { return !store.Holding(); }, 30000));
  EXPECT_EQ(store.CountCompanies("k"), 1);
}

// A connect to a server that never answers ends as soon as the caller gives it up, else
// after connect_timeout; either error names the store and never its password.
TEST(PgConnectionTest, AConnectToASilentServerEndsWhenGivenUpOrTimedOut) {
  test::TSilentListener silent;
  using Clock = std::chrono::steady_clock;
  Clock::time_point begun = Clock::now();
  auto connect = [&](const std::string& url, const TPgGiveUp& giveUp) -> std::string {
    begun = Clock::now();
    try {
      TPgConnection connection(TStoreUrl(url), giveUp);
    } catch (const EPgError& e) {
      EXPECT_TRUE(e.ConnectionLost());
      return e.what();
    }
    return "connected";
  };
  // connect_timeout is 10 s by default.
  std::string given = connect(
      silent.StoreUrl(), [&] { return Clock::now() - begun > std::chrono::milliseconds(300); });
  EXPECT_LT(Clock::now() - begun, std::chrono::seconds(4));
  EXPECT_TRUE(silent.Pending());
  EXPECT_THAT(given, HasSubstr("127.0.0.1:" + std::to_string(silent.Port()) + "/silent"));
  EXPECT_THAT(given, HasSubstr("was given up"));

  std::string timedOut = connect(silent.StoreUrl() + "?connect_timeout=2", [] { return false; });
  EXPECT_GE(Clock::now() - begun, std::chrono::milliseconds(1900));
  EXPECT_LT(Clock::now() - begun, std::chrono::seconds(8));
  EXPECT_THAT(timedOut, HasSubstr("timeout expired"));
  for (const std::string& message : {given, timedOut}) {
    EXPECT_THAT(message, HasSubstr("/silent"));
    EXPECT_THAT(message, Not(HasSubstr("Se3cret")));
  }
}

// Deletes made on another machine reach a store that watches: a keyword's new count, with
// the companies on show read anew, and a deleted keyword leaving the list.
TEST_F(PgStoreTest, AWatchingStoreTakesInWhatOtherMachinesDelete) {
  Init();
  TKeyListInfo here(Store()), other(Store());
  std::vector<std::string> changed, removed;
  here.OnCompaniesChanged = [&](TKeyListInfo&, const std::string& k) { changed.push_back(k); };
  here.OnKeyRemoved = [&](TKeyListInfo&, const std::string& k) { removed.push_back(k); };
  here.AddKey("a");
  here.AddKey("b");
  here.AddCompany("a", test::Company("甲一", "139"));
  here.AddCompany("a", test::Company("甲二", "139"));
  here.LoadCompanies("a");
  here.WatchOthers(50);
  other.LoadKeys();
  test::SpinUntil([] { return false; }, 300);
  EXPECT_TRUE(changed.empty());
  TCompany first;
  ASSERT_TRUE(other.OpenCompanies("a", {})->Next(first));
  other.DeleteCompany("a", first.ListId);
  other.DeleteKey("b");
  ASSERT_TRUE(test::SpinUntil([&] { return !changed.empty() && !removed.empty(); }, 10000));
  EXPECT_EQ(changed, std::vector<std::string>{"a"});
  EXPECT_EQ(removed, std::vector<std::string>{"b"});
  EXPECT_EQ(here.FindKey("b"), nullptr);
  EXPECT_EQ(here.FindKey("a")->ListCount, 1);
  // The watch goes on from the keyword's end: a later company is taken in once.
  std::vector<std::string> added;
  here.OnCompanyAdded = [&](TKeyListInfo&, const std::string&, const TCompany& c) {
    added.push_back(Cp936ToUtf8(c.GetName()));
  };
  other.AddCompany("a", test::Company("甲三", "139"));
  ASSERT_TRUE(test::SpinUntil([&] { return !added.empty(); }, 10000));
  test::SpinUntil([] { return false; }, 300);
  EXPECT_EQ(added, std::vector<std::string>{"甲三"});
  EXPECT_EQ(changed.size(), 1u);
  EXPECT_EQ(here.FindKey("a")->ListCount, 2);
}

TEST_F(PgStoreTest, CopyBothWaysKeepsEachCompanyOnceAndASecondRunCopiesNothing) {
  Init();
  test::TempDir dir;
  {
    auto local = LocalStore(dir, 5);
    local->AddKey("b");
    local->SetLastPage("a", 5, egBaidu);
    local->AddCompany("b", test::Company("乙", "1"));
  }
  {
    TKeyListInfo team(Store());
    team.AddKey("B");
    team.AddCompany("B", test::Company("甲0", "1"));  // at the target already
  }
  TSQLiteStore from(dir.File("Data/users"));
  auto to = Store();
  TCopyCounts first = CopyStore(from, *to);
  EXPECT_EQ(first.Keys, 1);
  EXPECT_EQ(first.KeysSkipped, 1);
  EXPECT_EQ(first.Companies, 5);
  EXPECT_EQ(first.CompaniesSkipped, 1);
  TCopyCounts second = CopyStore(from, *to);
  EXPECT_EQ(second.Companies, 0);
  EXPECT_EQ(second.CompaniesSkipped, 6);
  EXPECT_EQ(pg.Query("select lastpage || '/' || listcount from tbl_key where keystr = 'a'"), "5/4");

  test::TempDir backup;
  auto copy = std::make_unique<TSQLiteStore>(
      (ProvisionStoreFile(backup.File("Data/users")), backup.File("Data/users")));
  TCopyCounts back = CopyStore(*to, *copy);
  EXPECT_EQ(back.Keys, 2);
  EXPECT_EQ(back.Companies, 6);
}

TEST_F(PgStoreTest, CopyKeepsTheRestOfABatchWhenOneCompanyFails) {
  Init();
  test::TempDir dir;
  LocalStore(dir, 6);
  // A row the database refuses for a reason other than its name.
  pg.Query("alter table tbl_list add constraint no_three check (comname <> '甲3')");
  TSQLiteStore from(dir.File("Data/users"));
  TCopyCounts counts = CopyStore(from, *Store());
  EXPECT_EQ(counts.Companies, 5);
  EXPECT_EQ(counts.CompaniesSkipped, 1);
  EXPECT_EQ(pg.Query("select count(*) || '/' || max(listcount) from tbl_list, tbl_key"), "5/5");
}

}  // namespace
}  // namespace zoqa
