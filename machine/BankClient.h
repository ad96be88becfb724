// Optional connection to a bank object that a host may supply; no host in this system offers one.
#pragma once

#include <cstdint>

#include "machine/Mutex.h"

class CHost;

// The four operations of a host's bank object that a client uses.
class CBank {
public:
    virtual ~CBank() = default;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    virtual int32_t RegisterClient(class CBankClient* client) = 0;
    virtual int32_t UnregisterClient(class CBankClient* client) = 0;
};

class CBankClient : public CMutex {
public:
    explicit CBankClient(CHost* host);
    ~CBankClient() override;

    virtual int32_t ConnectBank();
    virtual int32_t DisconnectBank();
    virtual bool IsBankAvailable();
    virtual void BankHookA() {}
    virtual void BankHookB() {}
    virtual void BankHookC() {}

private:
    CBank* bank;
    bool connected;
    bool available;
};
