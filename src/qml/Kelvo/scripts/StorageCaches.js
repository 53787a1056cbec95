.pragma library
// The caches of the Storage instances, one per database: two instances on the same database must answer alike,
// or one would keep a value the other has overwritten or cleared.

// Database name -> {users, values: key text -> the value as last written or read}. Maps, because keys such as
// "__proto__" are fine. A cache lives while an instance uses it: a later instance reads the database afresh.
var caches = new Map();

function acquire(databaseId) {
    var entry = caches.get(databaseId);
    if (!entry) {
        entry = {users: 0, values: new Map()};
        caches.set(databaseId, entry);
    }
    ++entry.users;
    return entry.values;
}

function release(databaseId) {
    var entry = caches.get(databaseId);
    if (entry && --entry.users <= 0)
        caches.delete(databaseId);
}
