/*
 * In-memory doubles for the biometric check and the secret store, with outcomes and contents set
 * by the test. An evaluation either parks its reply, when the script is Hold, or answers from a
 * new thread, so callers meet the same asynchrony as on a real platform. Parked replies wait until
 * release_held() or the destructor sends success. Each double guards its containers with its own
 * mutex and exposes atomic counters that tests read without locking.
 */
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/biometric.hpp"
#include "platform/secret_store.hpp"

namespace quindarex::test {

// The platform's biometric check, answering as the test scripts it.
class ScriptedBiometric : public platform::Biometric {
public:
    // The three refusals differ in what follows the leading false: {true, text}, {true, none} and
    // {false, none}. Release drops the reply without an answer, and Hold keeps it for
    // release_held().
    enum class Script { Succeed, RefuseWithDescription, RefuseWithoutDescription, RefuseWithoutError, Release, Hold };

    // Writes to these settings are not locked, so a test changes them between unlocks and not
    // while one is running.
    bool present = true;
    bool context_available = true;
    bool can_evaluate = true;
    Script script = Script::Succeed;
    std::string description;
    std::atomic<int> evaluations{0};
    std::string last_reason;

    // Parked replies are answered first so that no caller is left waiting. Each thread must then
    // be joined, because destroying a joinable std::thread ends the process.
    ~ScriptedBiometric() override {
        release_held();
        for (auto& t : answerers_) t.join();
    }

    bool facility_present() override { return present; }
    std::unique_ptr<platform::BiometricContext> create_context() override {
        if (!context_available) return nullptr;
        return std::make_unique<Context>(*this);
    }

    // Answers a held evaluation with success.
    void release_held() {
        std::lock_guard lk(m_);
        // Replies are sent with m_ held, so code that runs inside send() must not call back into
        // this object.
        for (auto& r : held_) r.send({true, false, std::nullopt});
        held_.clear();
    }
    // Lets a test wait until an evaluation has really been parked before it goes on.
    bool holding() {
        std::lock_guard lk(m_);
        return !held_.empty();
    }

private:
    class Context : public platform::BiometricContext {
    public:
        explicit Context(ScriptedBiometric& o) : o_(o) {}
        bool can_evaluate() override { return o_.can_evaluate; }
        void evaluate(std::string_view reason, platform::BiometricReply reply) override {
            // Counted before the script is looked at, so refused, dropped and parked evaluations
            // count too.
            o_.evaluations++;
            std::lock_guard lk(o_.m_);
            o_.last_reason = std::string(reason);
            if (o_.script == Script::Hold) {
                o_.held_.push_back(std::move(reply));
                return;
            }
            // The platform answers on a thread of its own choosing.
            o_.answerers_.emplace_back([script = o_.script, d = o_.description, r = std::move(reply)]() mutable {
                switch (script) {
                    case Script::Succeed:
                        r.send({true, false, std::nullopt});
                        break;
                    case Script::RefuseWithDescription:
                        r.send({false, true, d});
                        break;
                    case Script::RefuseWithoutDescription:
                        r.send({false, true, std::nullopt});
                        break;
                    case Script::RefuseWithoutError:
                        r.send({false, false, std::nullopt});
                        break;
                    default:
                        break;  // released unanswered when the thread ends
                }
            });
        }

    private:
        // A context refers back to its ScriptedBiometric and must not outlive it.
        ScriptedBiometric& o_;
    };

    std::mutex m_;
    std::vector<platform::BiometricReply> held_;
    std::vector<std::thread> answerers_;
};

// A keyring kept in memory, counting reads.
class MemorySecretStore : public platform::SecretStore {
public:
    std::atomic<int> reads{0};

    Result<SecretBytes> get(std::string_view service, std::string_view account) override {
        // Lookups that find nothing are counted as well, so a count of zero proves that get() was
        // not called at all.
        reads++;
        std::lock_guard lk(m_);
        auto it = items_.find(key(service, account));
        if (it == items_.end()) return err("The specified item could not be found in the keyring.");
        return it->second;
    }
    Result<void> put(std::string_view service, std::string_view account, const SecretBytes& data) override {
        std::lock_guard lk(m_);
        items_[key(service, account)] = data;
        return ok();
    }
    Result<void> remove(std::string_view service, std::string_view account) override {
        std::lock_guard lk(m_);
        // erase() returns the number of entries removed, so removing an absent item is an error
        // with the same text as in get().
        if (items_.erase(key(service, account)) == 0)
            return err("The specified item could not be found in the keyring.");
        return ok();
    }
    // Stores bytes exactly as given, which lets a test plant data that is not valid text.
    void put_raw(std::string_view service, std::string_view account, std::string bytes) {
        std::lock_guard lk(m_);
        items_[key(service, account)] = SecretBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }

private:
    // The newline keeps pairs apart that would otherwise join alike: ("ab", "c") and ("a", "bc")
    // get different keys.
    static std::string key(std::string_view s, std::string_view a) { return std::string(s) + '\n' + std::string(a); }
    std::mutex m_;
    std::map<std::string, SecretBytes> items_;
};

}  // namespace quindarex::test
