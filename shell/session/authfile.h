#pragma once

#include "authdata.h"

#include <QString>
#include <optional>
#include <variant>

namespace orvalo::shell {

// Outcome of a file function: success (with a value where there is one), or
// the failure message.
template <typename T> struct FileResult
{
    std::optional<T> value;
    QString error;
    bool ok() const { return error.isEmpty(); }
};
struct Done
{
};

// The session file `auth_data.json` in the application's data directory.
FileResult<QString> get_auth_file_path();
FileResult<Done> save_auth_data_to_file(const AuthData &data);
// A missing file is no failure: the value is then absent.
FileResult<AuthData> load_auth_data_from_file();
FileResult<Done> clear_auth_data_file();
// Removes temporary copies of the session file that a crash mid-write left
// behind; they hold live tokens. Called once when the app starts.
void remove_abandoned_auth_files();

} // namespace orvalo::shell
