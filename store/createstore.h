#pragma once
// Making a new, empty filing store: the database and every table, generator,
// trigger and procedure of schema/tambra.sql in it, and the page text and
// search index of schema/pagetext.sql beside them.
class TIBDatabase;

// Creates the store at db's place (a file beside the program, or an archive on
// the server db names) and leaves db connected to it. A store that could not
// be made whole is removed again, since a half-made one is worse than none;
// the engine's error is raised. Raises EDatabaseError when one exists already.
void CreateFilingStore(TIBDatabase &db);
