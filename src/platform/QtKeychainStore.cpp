#include "platform/QtKeychainStore.h"

#include <qt6keychain/keychain.h>

#include <utility>

namespace tessivar {

namespace {

// QtKeychain's answer in the store's terms. An entry that is not there is an answer; every
// other error (no service on the bus, a locked keyring its owner did not open, a refusal)
// leaves the secret to be kept elsewhere.
ISecretStore::Answer answerOf(const QKeychain::Job& job, std::string value) {
    switch (job.error()) {
    case QKeychain::NoError:
        return {ISecretStore::Outcome::Done, std::move(value), {}};
    case QKeychain::EntryNotFound:
        return {ISecretStore::Outcome::NotFound, {}, {}};
    default:
        return {ISecretStore::Outcome::Unavailable, {}, job.errorString().toStdString()};
    }
}

} // namespace

QtKeychainStore::QtKeychainStore(QString service, QObject* parent)
    : QObject(parent), service_(std::move(service)) {}

void QtKeychainStore::read(const std::string& key, Done done) {
    auto* job = new QKeychain::ReadPasswordJob(service_, this);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(QString::fromStdString(key));
    connect(job, &QKeychain::Job::finished, this, [done = std::move(done)](QKeychain::Job* j) {
        const auto* read = static_cast<QKeychain::ReadPasswordJob*>(j);
        done(answerOf(*read, read->textData().toStdString()));
    });
    job->start();
}

void QtKeychainStore::write(const std::string& key, const std::string& value, Done done) {
    auto* job = new QKeychain::WritePasswordJob(service_, this);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(QString::fromStdString(key));
    job->setTextData(QString::fromStdString(value));
    connect(job, &QKeychain::Job::finished, this,
            [done = std::move(done)](QKeychain::Job* j) { done(answerOf(*j, {})); });
    job->start();
}

} // namespace tessivar
