// The password in a real Secret Service. run_keyring_test.sh starts gnome-keyring in a
// private session bus with a throwaway keyring and sets SEALGATE_PRIVATE_KEYRING; without
// it the tests that store anything skip, so a direct run never writes into the keyring of
// the person running it. The unreachable case runs in a child process with no bus at all.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#define SECRET_API_SUBJECT_TO_CHANGE
#include <libsecret/secret.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/credential_store.h"
#include "core/settings.h"
#include "fixtures/temp_dir.h"
#include "platform/secret_credential_store.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

const char* const ProbeFlag = "--probe-unreachable";
const char* const ProbePassword = "probe-Pa55word";

// The program's items as another client sees them: same schema name, same attributes.
// Only object paths are asked for, so no item objects are made just to be counted.
int CountItems(const char* schemaName, const std::map<std::string, std::string>& wanted) {
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    if (!service) {
        ADD_FAILURE() << "no secret service: " << (error ? error->message : "?");
        g_clear_error(&error);
        return -1;
    }
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(attributes, const_cast<char*>("xdg:schema"), const_cast<char*>(schemaName));
    for (const auto& [key, value] : wanted) {
        g_hash_table_insert(attributes, const_cast<char*>(key.c_str()),
                            const_cast<char*>(value.c_str()));
    }
    gchar** unlocked = nullptr;
    gchar** locked = nullptr;
    gboolean ok = secret_service_search_for_dbus_paths_sync(service, nullptr, attributes, nullptr,
                                                            &unlocked, &locked, &error);
    int count = -1;
    if (ok) {
        count = static_cast<int>((unlocked ? g_strv_length(unlocked) : 0) +
                                 (locked ? g_strv_length(locked) : 0));
    } else {
        ADD_FAILURE() << "search failed: " << (error ? error->message : "?");
        g_clear_error(&error);
    }
    g_strfreev(unlocked);
    g_strfreev(locked);
    g_hash_table_unref(attributes);
    g_object_unref(service);
    return count;
}

int AccountItems(const std::string& user) {
    return CountItems("org.sealgate.Account", {{"user", user}});
}

int SharedItems(const std::string& name) {
    return CountItems("org.sealgate.Password", {{"account", name}});
}

CredentialAccount Account(const std::string& user, const std::string& server = "pop.example.org",
                          const std::string& port = "", const std::string& protocol = "pop3") {
    CredentialAccount account;
    account.protocol = protocol;
    account.user = user;
    account.server = server;
    account.port = port;
    return account;
}

class PrivateKeyring : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("SEALGATE_PRIVATE_KEYRING")) {
            GTEST_SKIP() << "needs the private keyring of run_keyring_test.sh";
        }
    }
};

TEST_F(PrivateKeyring, NothingStoredIsNoPassword) {
    SecretCredentialStore store("never-stored");
    EXPECT_EQ(store.LookupPassword(Account("never")), std::nullopt);
    EXPECT_EQ(store.LookupSharedPassword(), std::nullopt);
    EXPECT_NO_THROW(store.ClearPassword(Account("never")));
    EXPECT_NO_THROW(store.ClearSharedPassword());
    EXPECT_EQ(store.LookupPassword(Account("never")), std::nullopt);
}

TEST_F(PrivateKeyring, StoreReplaceAndClear) {
    SecretCredentialStore store;
    store.StorePassword(Account("round-trip"), "first");
    EXPECT_EQ(store.LookupPassword(Account("round-trip")), "first");

    store.StorePassword(Account("round-trip"), "second");
    EXPECT_EQ(store.LookupPassword(Account("round-trip")), "second");
    EXPECT_EQ(AccountItems("round-trip"), 1) << "a store must replace the item, not add one";

    // Another object for the same account, as in the next run of the program.
    SecretCredentialStore later;
    EXPECT_EQ(later.LookupPassword(Account("round-trip")), "second");

    later.ClearPassword(Account("round-trip"));
    EXPECT_EQ(store.LookupPassword(Account("round-trip")), std::nullopt);
    EXPECT_EQ(AccountItems("round-trip"), 0);
}

TEST_F(PrivateKeyring, EachFieldOfTheAccountNamesItsOwnItem) {
    struct Row {
        const char* name;
        CredentialAccount account;
    };
    const Row rows[] = {
        {"the account", Account("sep")},
        {"another user", Account("sep2")},
        {"another server", Account("sep", "pop.example.net")},
        {"another port", Account("sep", "pop.example.org", "995")},
        {"another protocol", Account("sep", "pop.example.org", "", "imap")},
    };
    SecretCredentialStore store;
    for (const Row& row : rows) {
        store.StorePassword(row.account, std::string("pw of ") + row.name);
    }
    for (const Row& row : rows) {
        EXPECT_EQ(store.LookupPassword(row.account), std::string("pw of ") + row.name) << row.name;
    }
    store.ClearPassword(rows[0].account);
    EXPECT_EQ(store.LookupPassword(rows[0].account), std::nullopt);
    EXPECT_EQ(store.LookupPassword(rows[3].account), "pw of another port");
}

TEST_F(PrivateKeyring, PasswordBytesComeBackUnchanged) {
    struct Row {
        const char* name;
        std::string password;
    };
    const Row rows[] = {
        {"plain ascii", "Tr0ub4dor&3"},
        {"utf-8 letters", "p\xc3\xa4sw\xc3\xb6rd \xe2\x9c\x93"},
        {"8-bit latin-1, not utf-8", "caf\xe9-\xfc\xdf\xff"},
        {"inner blanks", "two  words\tand tab"},
        {"quotes and backslashes", "a\"b'c\\d%s"},
        {"long", std::string(4096, 'x') + "end"},
        {"empty", ""},
    };
    SecretCredentialStore store;
    int i = 0;
    for (const Row& row : rows) {
        const CredentialAccount account = Account("bytes-" + std::to_string(i++));
        ASSERT_NO_THROW(store.StorePassword(account, row.password)) << row.name;
        std::optional<std::string> back = store.LookupPassword(account);
        ASSERT_TRUE(back.has_value()) << row.name;
        EXPECT_EQ(*back, row.password) << row.name;
    }
}

TEST_F(PrivateKeyring, SettingsMoveALegacyPasswordIntoTheKeyring) {
    TempDir dir;
    const std::string path = dir.File("userinfo.cfg");
    dir.Write("userinfo.cfg", "ann\r\n legacy pw \r\npop.example.org\r\n1\r\n0\r\n");
    SecretCredentialStore store;

    UserSettings u = LoadUserSettings(path, store);
    EXPECT_EQ(u.password, "legacy pw");
    EXPECT_EQ(store.LookupPassword(Account("ann")), "legacy pw");
    EXPECT_EQ(dir.Read("userinfo.cfg"), "ann\r\n\r\npop.example.org\r\n1\r\n0\r\n");

    u.password = "new pw";
    SaveUserSettings(path, u, store);
    EXPECT_EQ(dir.Read("userinfo.cfg"), "ann\r\n\r\npop.example.org\r\n1\r\n0\r\n");

    SecretCredentialStore nextRun;
    EXPECT_EQ(LoadUserSettings(path, nextRun).password, "new pw");
}

// Two data directories, two accounts: saving in the second never replaces the first's
// password, and each finds its own at the next start.
TEST_F(PrivateKeyring, TwoDataDirectoriesKeepTwoPasswords) {
    TempDir first, second;
    SecretCredentialStore store;
    UserSettings ann{"dirs-ann", "ann-pw", "mail.example.org", 3, OperationMode::ReadOnly};
    UserSettings bob{"dirs-bob", "bob-pw", "mail.example.org:1995", 3, OperationMode::ReadOnly};
    SaveUserSettings(first.File("userinfo.cfg"), ann, store);
    SaveUserSettings(second.File("userinfo.cfg"), bob, store);

    SecretCredentialStore nextRun;
    EXPECT_EQ(LoadUserSettings(first.File("userinfo.cfg"), nextRun).password, "ann-pw");
    EXPECT_EQ(LoadUserSettings(second.File("userinfo.cfg"), nextRun).password, "bob-pw");
    EXPECT_EQ(AccountItems("dirs-ann"), 1);
    EXPECT_EQ(AccountItems("dirs-bob"), 1);
    EXPECT_EQ(nextRun.LookupPassword(Account("dirs-bob", "mail.example.org", "1995")), "bob-pw");
}

// The single item of earlier versions goes to the first set-up account that loads, and is
// gone from its old place only once the account holds it. A directory not set up yet
// leaves it alone.
TEST_F(PrivateKeyring, TheSharedItemMovesToItsAccountOnce) {
    SecretCredentialStore store("move-test");
    store.StoreSharedPassword("old shared pw");
    ASSERT_EQ(SharedItems("move-test"), 1);

    TempDir unset, ann, bob;
    unset.Write("userinfo.cfg", "move-nobody\r\n\r\n\r\n3\r\n1\r\n");
    EXPECT_EQ(LoadUserSettings(unset.File("userinfo.cfg"), store).password, PlaceholderPassword);
    EXPECT_EQ(SharedItems("move-test"), 1) << "an account not set up took the shared item";

    ann.Write("userinfo.cfg", "move-ann\r\n\r\npop.example.org\r\n3\r\n1\r\n");
    EXPECT_EQ(LoadUserSettings(ann.File("userinfo.cfg"), store).password, "old shared pw");
    EXPECT_EQ(store.LookupPassword(Account("move-ann")), "old shared pw");
    EXPECT_EQ(SharedItems("move-test"), 0);

    // Another directory's account no longer finds it; the first keeps it at the next start.
    bob.Write("userinfo.cfg", "move-bob\r\n\r\npop.example.org\r\n3\r\n1\r\n");
    EXPECT_EQ(LoadUserSettings(bob.File("userinfo.cfg"), store).password, PlaceholderPassword);
    EXPECT_EQ(LoadUserSettings(ann.File("userinfo.cfg"), store).password, "old shared pw");
}

// What a child with no session bus and no display reports, one "key: value" line each.
std::map<std::string, std::string> RunUnreachableProbe(const std::string& dir) {
    std::map<std::string, std::string> result;
    int fds[2];
    if (::pipe(fds) != 0) {
        ADD_FAILURE() << "pipe failed";
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);

    // An empty runtime directory, so no bus is found at $XDG_RUNTIME_DIR/bus either.
    const std::string runDir = dir + "run";
    ::mkdir(runDir.c_str(), 0700);
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + dir,
                                    "XDG_RUNTIME_DIR=" + runDir, "LANG=C"};
    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe", flag = ProbeFlag, arg = dir;
    char* argv[] = {self.data(), flag.data(), arg.data(), nullptr};

    pid_t pid = -1;
    int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        ADD_FAILURE() << "posix_spawn failed: " << rc;
        return result;
    }

    std::string output;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool timedOut = false;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) {
            continue;
        }
        char buf[512];
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0) {
            break;
        }
        output.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (timedOut) {
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_FALSE(timedOut) << "the keyring calls hung without a bus";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;

    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        auto colon = line.find(": ");
        if (colon != std::string::npos) {
            result[line.substr(0, colon)] = line.substr(colon + 2);
        }
    }
    return result;
}

TEST(UnreachableKeyring, EveryCallFailsWithLibsecretsTextAndSettingsCarryOn) {
    TempDir dir;
    std::map<std::string, std::string> r = RunUnreachableProbe(dir.Path());

    ASSERT_TRUE(r.count("lookup-error")) << "lookup did not fail without a bus";
    const std::string reason = r["lookup-error"];
    EXPECT_THAT(reason, HasSubstr("D-Bus"));
    EXPECT_EQ(r["store-error"], reason);
    EXPECT_EQ(r["clear-error"], reason);

    // Saving the settings: the file is written, the error says why the keyring failed.
    EXPECT_THAT(r["save-error"], HasSubstr("could not be kept in the keyring"));
    EXPECT_THAT(r["save-error"], HasSubstr(reason));
    EXPECT_THAT(r["save-error"], Not(HasSubstr(ProbePassword)));
    EXPECT_EQ(dir.Read("userinfo.cfg"), "ann\r\n\r\npop.example.org\r\n3\r\n0\r\n");

    // Loading again: no keyring counts as no password.
    EXPECT_EQ(r["load-password"], PlaceholderPassword);
    EXPECT_EQ(r["load-error"], "");
}

// The child's side of the test above.
int UnreachableProbe(const std::string& dir) {
    SecretCredentialStore store("probe");
    auto attempt = [](const char* key, auto&& call) {
        try {
            call();
        } catch (const CredentialStoreError& e) {
            std::cout << key << "-error: " << e.what() << "\n";
        }
    };
    const CredentialAccount account = AccountFor("pop3", "ann", "pop.example.org");
    attempt("lookup", [&] { store.LookupPassword(account); });
    attempt("store", [&] { store.StorePassword(account, ProbePassword); });
    attempt("clear", [&] { store.ClearPassword(account); });

    const std::string path = dir + "userinfo.cfg";
    UserSettings u;
    u.userId = "ann";
    u.password = ProbePassword;
    u.mailServer = "pop.example.org";
    u.timerIndex = 3;
    attempt("save", [&] { SaveUserSettings(path, u, store); });
    attempt("load", [&] {
        std::cout << "load-password: " << LoadUserSettings(path, store).password << "\n";
    });
    std::cout.flush();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == ProbeFlag) {
        return UnreachableProbe(argv[2]);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
