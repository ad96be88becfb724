// Connection to a host's bank object, when the host offers one.
#include "machine/BankClient.h"

#include "machine/Host.h"

// Asks the host for its bank once, at construction, and holds the bank's own lock around every
// register and unregister call. Without an offered bank, connecting answers 1.
CBankClient::CBankClient(CHost* host) : bank(nullptr), connected(false), available(false) {
    void* offered = nullptr;
    if (host != nullptr && host->IsBankSupported(0) && host->GetBank(&offered) == 0) {
        bank = static_cast<CBank*>(offered);
        available = true;
    }
}

CBankClient::~CBankClient() {
    if (connected) {
        bank->Lock();
        bank->UnregisterClient(this);
        bank->Unlock();
        connected = false;
    }
}

int32_t CBankClient::ConnectBank() {
    if (connected || !available) return 1;
    bank->Lock();
    const int32_t answer = bank->RegisterClient(this);
    bank->Unlock();
    // Only an answer of 0 counts as connected; after any other, ConnectBank may be tried again.
    if (answer == 0) connected = true;
    return answer;
}

int32_t CBankClient::DisconnectBank() {
    if (!connected) return 4;
    bank->Lock();
    const int32_t answer = bank->UnregisterClient(this);
    bank->Unlock();
    // Cleared whatever the bank answered, so the destructor does not unregister again.
    connected = false;
    return answer;
}

bool CBankClient::IsBankAvailable() { return available; }
