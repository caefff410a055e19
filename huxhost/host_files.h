// The host's own files in the current directory, the log and the host
// database, made before the plug-in is loaded: a run that could not keep
// them would report nothing and store nothing.
#pragma once

// Makes the log (appended to) and the host database, or raises an
// InputError naming the file and why it cannot be made or written.
void MakeHostFiles();
