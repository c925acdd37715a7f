#pragma once
// The program's own folder inside the temporary folder, which only the user running the
// program can enter. What the program writes there under a fixed name (the error page, an
// unpacked update) cannot be taken over by another user of the machine, neither through a
// link laid in its place nor through a file or folder made first.
#include <QString>

// "<temporary folder>/<exe>-<uid>", made with no access for anyone else; when that name is
// held by something that is not such a folder of ours, a new folder of a random name beside
// it (the same one for the rest of the run). Raises AppError when neither can be made.
QString PrivateTempFolder();
