// zoqa-cli on the team store: choosing it, setting it up, every store command on it, copying
// a local store into it, and the errors a wrong URL, login or schema gives.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "store/keylist.h"
#include "store/pgstore.h"
#include "store/sqlitestore.h"
#include "store/storefile.h"
#include "support/pgtestdb.h"
#include "support/testsupport.h"
#include "util/codepage.h"

namespace zoqa {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class CliTeamStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { ZOQA_REQUIRE_PG(pg); }

  // Runs zoqa-cli in its own program directory on the test database.
  test::CliResult Run(std::vector<std::string> args, bool team = true) {
    if (team) args.insert(args.begin(), {"--store", pg.Url()});
    args.insert(args.begin(), {"--home", home.Path()});
    return test::RunCli(args);
  }

  QJsonArray JsonOf(const test::CliResult& result) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(result.out)).array();
  }

  // Stores companies under a keyword as a search on another machine would.
  void Harvest(const std::string& keywordUtf8, int count) {
    TKeyListInfo store(std::make_unique<TPgStore>(TStoreUrl(pg.Url())));
    store.LoadKeys();
    std::string keyword = Cp936(keywordUtf8);
    store.AddKey(keyword);
    for (int i = 1; i <= count; ++i) {
      TCompany company;
      company.SetName(Cp936("团队公司" + std::to_string(i)));
      company.AddMobile("1370000000" + std::to_string(i));
      company.WebUrl = "http://t" + std::to_string(i) + ".cn/";
      store.AddCompany(keyword, company);
    }
  }

  test::PgTestDb pg;
  test::TempDir home;
};

TEST_F(CliTeamStoreTest, InitCreatesTheSchemaOnceAndTheStoreRefusesWithoutIt) {
  auto before = Run({"list"});
  EXPECT_EQ(before.exitCode, 4);
  EXPECT_THAT(before.err, HasSubstr("run `zoqa-cli store init`"));

  auto init = Run({"store", "init"});
  ASSERT_EQ(init.exitCode, 0) << init.err;
  EXPECT_THAT(init.out, HasSubstr("schema version 2"));
  EXPECT_THAT(init.out, HasSubstr(":***@"));
  EXPECT_THAT(Run({"store", "init"}).out, HasSubstr("schema version 2 (unchanged)"));
  EXPECT_EQ(Run({"list"}).exitCode, 0);
  EXPECT_FALSE(std::filesystem::exists(home.File("Data/users")));  // no local store made

  pg.Query("insert into schema_version(version) values (7)");
  auto newer = Run({"add", "x"});
  EXPECT_EQ(newer.exitCode, 4);
  EXPECT_THAT(newer.err, HasSubstr("newer"));
  EXPECT_EQ(pg.Query("select count(*) from tbl_key"), "0");
}

TEST_F(CliTeamStoreTest, BadUrlsAndLoginsFailClearlyWithoutThePassword) {
  auto malformed = Run({"--store", "postgresql://u:Se3cret@h:70000/db", "list"}, false);
  EXPECT_EQ(malformed.exitCode, 2);
  EXPECT_THAT(malformed.err, HasSubstr("malformed store URL"));
  EXPECT_THAT(malformed.err, Not(HasSubstr("Se3cret")));

  std::string url = pg.Url();
  std::string wrong =
      url.substr(0, url.find(':', url.find("://") + 3) + 1) + "Se3cret" + url.substr(url.find('@'));
  auto login = Run({"--store", wrong, "list"}, false);
  EXPECT_EQ(login.exitCode, 3);
  EXPECT_THAT(login.err, HasSubstr("password authentication failed"));
  EXPECT_THAT(login.err, Not(HasSubstr("Se3cret")));

  auto unreachable = Run({"--store", "postgresql://u:Se3cret@127.0.0.1:1/db", "list"}, false);
  EXPECT_EQ(unreachable.exitCode, 3);
  EXPECT_THAT(unreachable.err, HasSubstr("127.0.0.1:1/db"));
}

TEST_F(CliTeamStoreTest, EveryStoreCommandWorksOnTheTeamStore) {
  ASSERT_EQ(Run({"store", "init"}).exitCode, 0);
  EXPECT_EQ(Run({"add", "广州 电子公司"}).out, "1\n");
  EXPECT_EQ(Run({"add", "广州 电子公司"}).out, "1\n");
  Harvest("团队", 3);
  QJsonArray keys = JsonOf(Run({"list", "--json"}));
  ASSERT_EQ(keys.size(), 2);
  EXPECT_EQ(keys[1].toObject()["count"].toInt(), 3);

  QJsonArray companies = JsonOf(Run({"companies", "团队", "--json"}));
  ASSERT_EQ(companies.size(), 3);
  EXPECT_EQ(companies[2].toObject()["name"].toString().toStdString(), "团队公司3");

  std::string text = home.File("out.txt");
  ASSERT_EQ(Run({"export", "团队", text, "--fields", "name,mobile"}).exitCode, 0);
  EXPECT_EQ(test::ReadFileBytes(text),
            Cp936("公司名,手机\r\n团队公司1,13700000001\r\n团队公司2,13700000002\r\n"
                  "团队公司3,13700000003\r\n"));
  std::string book = home.File("out.xlsx");
  ASSERT_EQ(Run({"export", "团队", book, "--format", "xlsx"}).exitCode, 0);
  EXPECT_EQ(test::ReadFileBytes(book).substr(0, 4), "PK\x03\x04");

  // ZOQA_STORE chooses the store as --store does.
  setenv("ZOQA_STORE", pg.Url().c_str(), 1);
  auto deleted = Run({"delete", "团队"}, false);
  unsetenv("ZOQA_STORE");
  EXPECT_EQ(deleted.exitCode, 0) << deleted.err;
  EXPECT_EQ(pg.Query("select count(*) from tbl_list"), "0");
  EXPECT_EQ(Run({"clear"}).exitCode, 0);
  EXPECT_EQ(Run({"list"}).out, "");
}

TEST_F(CliTeamStoreTest, CopyMovesALocalStoreOverOnce) {
  ASSERT_EQ(Run({"store", "init"}).exitCode, 0);
  {
    ProvisionStoreFile(home.File("Data/users"));
    TKeyListInfo local(std::make_unique<TSQLiteStore>(home.File("Data/users")));
    local.AddKey(Cp936("本地"));
    for (int i = 1; i <= 3; ++i) {
      TCompany company;
      company.SetName(Cp936("本地公司" + std::to_string(i)));
      company.AddMobile("1390000000" + std::to_string(i));
      local.AddCompany(Cp936("本地"), company);
    }
  }
  auto first = Run({"store", "copy", home.Path(), pg.Url()}, false);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_THAT(first.out, HasSubstr("copied: 1 keywords, 3 companies"));
  EXPECT_THAT(first.out, Not(HasSubstr(pg.Url())));  // the password is masked
  auto second = Run({"store", "copy", home.Path(), pg.Url()}, false);
  EXPECT_THAT(second.out, HasSubstr("copied: 0 keywords, 0 companies"));
  EXPECT_THAT(second.out, HasSubstr("skipped (already there): 1 keywords, 3 companies"));
  EXPECT_EQ(JsonOf(Run({"companies", "本地", "--json"})).size(), 3);
}

// Two machines storing the same 1,000 companies at the same moment: each copies its own local
// store (the same companies) into the team store at once; every name is stored once.
TEST_F(CliTeamStoreTest, TwoProcessesAddingTheSameCompaniesStoreEachOnce) {
  ASSERT_EQ(Run({"store", "init"}).exitCode, 0);
  test::TempDir machines[2];
  for (auto& machine : machines) {
    ProvisionStoreFile(machine.File("Data/users"));
    TSQLiteStore local(machine.File("Data/users"));
    std::string keyId = local.AddKey("same", 1);
    local.BeginBatch();
    for (int i = 0; i < 1000; ++i) {
      TCompany company;
      company.SetName("Company " + std::to_string(i));
      company.AddMobile("139");
      local.AddCompany(keyId, company);
    }
    local.CommitBatch();
  }
  QProcess processes[2];
  for (int m = 0; m < 2; ++m) {
    processes[m].start(QString::fromUtf8(ZOQA_CLI_PATH),
                       {"store", "copy", QString::fromStdString(machines[m].Path()),
                        QString::fromStdString(pg.Url())});
  }
  std::string outputs;
  for (auto& process : processes) {
    ASSERT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    outputs += process.readAllStandardOutput().toStdString();
  }
  EXPECT_EQ(pg.Query("select count(*) || '/' || count(distinct comname) from tbl_list"),
            "1000/1000");
  EXPECT_EQ(pg.Query("select listcount from tbl_key"), "1000");
  EXPECT_EQ(pg.Query("select count(*) from tbl_key"), "1");
  EXPECT_THAT(outputs, HasSubstr("companies")) << outputs;
}

}  // namespace
}  // namespace zoqa
