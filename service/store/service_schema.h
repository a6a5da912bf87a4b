#pragma once
// The tables of the service's state.
//
// Ids share one number space so that a sender or receiver id names exactly one of: the principal
// (account), a class, a teacher or a child; the sample keeps them in separate ranges and
// the send method checks what an id is before it stores it.
class CDbConnection;

namespace service {

void createServiceSchema(CDbConnection& db);

}  // namespace service
