// Bank connection: answers without a bank, and the lock/register/unlock sequence with one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/BankClient.h"
#include "tests/support/TestHost.h"

namespace {

// Runs the bank client against a fake bank that logs its calls and a host whose answers are set
// per test. The client asks the host for the bank; connecting and disconnecting then each make one
// call on the bank between Lock and Unlock. The tests compare the whole log, so an extra call, a
// missing unlock or a changed order fails.
class CFakeBank : public CBank {
public:
    void Lock() override { calls.push_back("lock"); }
    void Unlock() override { calls.push_back("unlock"); }
    int32_t RegisterClient(CBankClient* client) override {
        calls.push_back("register");
        lastClient = client;
        return registerAnswer;
    }
    int32_t UnregisterClient(CBankClient* client) override {
        calls.push_back("unregister");
        lastClient = client;
        return unregisterAnswer;
    }

    std::vector<std::string> calls;
    CBankClient* lastClient = nullptr;
    int32_t registerAnswer = 0;
    int32_t unregisterAnswer = 0;
};

// A host that may offer a bank; the plain test host never does.
class CBankHost : public CTestHost {
public:
    CBankHost(CBank* bank, bool supported, int32_t getBankAnswer)
        : bank(bank), supported(supported), getBankAnswer(getBankAnswer) {}
    bool IsBankSupported(int which) override {
        askedWhich = which;
        return supported;
    }
    // Hands out the bank even along with a refusing answer, so a client that looked at the pointer
    // alone would be caught.
    int32_t GetBank(void** out) override {
        *out = bank;
        return getBankAnswer;
    }

    CBank* bank;
    bool supported;
    int32_t getBankAnswer;
    // Starts at a value no test expects, so reading 0 later proves the client asked, and asked for
    // number 0.
    int askedWhich = -1;
};

using Calls = std::vector<std::string>;

}  // namespace

TEST(BankClient, WithoutABankConnectAnswers1AndDisconnectAnswers4) {
    CFakeBank bank;
    CTestHost plainHost;
    CBankHost unsupported(&bank, false, 0);
    CBankHost refusing(&bank, true, 3);
    // Four ways to have no bank: no host, a host without support, one that says no, and one that
    // says yes but whose GetBank answers 3.
    CHost* hosts[] = {nullptr, &plainHost, &unsupported, &refusing};
    for (CHost* host : hosts) {
        CBankClient client(host);
        EXPECT_FALSE(client.IsBankAvailable());
        EXPECT_EQ(client.ConnectBank(), 1);
        EXPECT_EQ(client.DisconnectBank(), 4);
        EXPECT_EQ(client.ConnectBank(), 1);
    }
    EXPECT_TRUE(bank.calls.empty());
    EXPECT_EQ(unsupported.askedWhich, 0);
}

TEST(BankClient, ConnectsAndDisconnectsUnderTheBanksLock) {
    CFakeBank bank;
    CBankHost host(&bank, true, 0);
    CBankClient client(&host);
    EXPECT_TRUE(client.IsBankAvailable());
    EXPECT_EQ(client.ConnectBank(), 0);
    EXPECT_EQ(bank.lastClient, &client);
    EXPECT_EQ(client.ConnectBank(), 1);  // already connected
    // Still three entries after two connects: the second was turned down without taking the bank's
    // lock.
    EXPECT_EQ(bank.calls, (Calls{"lock", "register", "unlock"}));

    // A non-zero answer is passed on to the caller but doesn't keep the client connected.
    bank.unregisterAnswer = 7;
    EXPECT_EQ(client.DisconnectBank(), 7);
    // Disconnected whatever the bank answered.
    EXPECT_EQ(client.DisconnectBank(), 4);
    EXPECT_EQ(bank.calls, (Calls{"lock", "register", "unlock", "lock", "unregister", "unlock"}));
}

TEST(BankClient, RefusedRegistrationLeavesTheClientDisconnected) {
    CFakeBank bank;
    bank.registerAnswer = 2;
    CBankHost host(&bank, true, 0);
    {
        CBankClient client(&host);
        EXPECT_EQ(client.ConnectBank(), 2);
        // The refused client never became connected, so this gives 4 and doesn't reach the bank.
        EXPECT_EQ(client.DisconnectBank(), 4);
        bank.registerAnswer = 0;
        EXPECT_EQ(client.ConnectBank(), 0);  // may try again
        // Drops the log so far, so what is compared after the block comes from the destructor
        // alone.
        bank.calls.clear();
    }
    // The destructor unregisters a connected client.
    EXPECT_EQ(bank.calls, (Calls{"lock", "unregister", "unlock"}));
}

TEST(BankClient, DestroyingAnUnconnectedClientLeavesTheBankAlone) {
    CFakeBank bank;
    CBankHost host(&bank, true, 0);
    { CBankClient client(&host); }
    EXPECT_TRUE(bank.calls.empty());
}
