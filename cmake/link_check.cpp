// The link check of a floor's library holds the library's objects and nothing
// of its own.
