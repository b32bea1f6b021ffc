#include "dav/davclient.h"

namespace qav::dav {

struct DavClient::Private {};

DavClient::DavClient(QObject *parent) : QObject(parent), d(std::make_unique<Private>()) {}
DavClient::~DavClient() = default;

} // namespace qav::dav
