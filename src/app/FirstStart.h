#pragma once

// An installed program has no "make run" to create its database: its first start
// creates an empty one in the user's data folder, with admin still without a
// password, so that the password is asked for next as on a new database made
// by qinghe_newdb. Does nothing when run from the build folder or when the file
// exists. Throws DbError when the file cannot be created.
void createDatabaseOnFirstStart();
