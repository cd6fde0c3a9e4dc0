#pragma once
// What a connection holds inside, for the query and service code beside it.
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/fbconnection.h"

struct TIBDatabase::Impl {
    fb::Connection conn;
    std::vector<TIBQuery *> datasets;
};
