<?php
// sabre/dav (Debian php-sabre-dav) as the tests' third real server, run by `php -S`: CardDAV
// and CalDAV over PDO sqlite, Digest authentication from the users table, as Baikal sets it
// up by default. The folder in QAV_SABRE_FOLDER holds the database (made on the first
// request), the user's name and password ("user" and "password" files) and the request log
// ("METHOD PATH STATUS" a line), which the tests read to count what a client sent.

date_default_timezone_set('UTC');

$folder = getenv('QAV_SABRE_FOLDER');
if ($folder === false || !is_dir($folder)) {
    http_response_code(500);
    echo "QAV_SABRE_FOLDER is not set\n";
    exit;
}
$realm = 'SabreDAV';
$user = trim(file_get_contents($folder . '/user'));
$password = trim(file_get_contents($folder . '/password'));

register_shutdown_function(function () use ($folder) {
    $path = parse_url($_SERVER['REQUEST_URI'], PHP_URL_PATH);
    file_put_contents($folder . '/requests.log',
        $_SERVER['REQUEST_METHOD'] . ' ' . $path . ' ' . http_response_code() . "\n", FILE_APPEND | LOCK_EX);
});

$pdo = new \PDO('sqlite:' . $folder . '/db.sqlite');
$pdo->setAttribute(\PDO::ATTR_ERRMODE, \PDO::ERRMODE_EXCEPTION);
$pdo->exec('PRAGMA busy_timeout = 10000');
$made = $pdo->query("SELECT count(*) FROM sqlite_master WHERE name = 'users'")->fetchColumn();
if (!$made) {
    // The schema of sabre/dav's own examples (examples/sql/sqlite.*.sql), one user, one
    // address book and one calendar for events.
    $pdo->exec('BEGIN');
    $pdo->exec('CREATE TABLE addressbooks (id integer primary key asc, principaluri text, displayname text,
        uri text, description text, ctag integer)');
    $pdo->exec('CREATE TABLE cards (id integer primary key asc, addressbookid integer, carddata blob, uri text,
        lastmodified integer)');
    $pdo->exec('CREATE TABLE calendarobjects (id integer primary key asc, calendardata blob, uri text,
        calendarid integer, lastmodified integer, etag text, size integer, componenttype text,
        firstoccurence integer, lastoccurence integer)');
    $pdo->exec('CREATE TABLE calendars (id integer primary key asc, principaluri text, displayname text, uri text,
        ctag integer, description text, calendarorder integer, calendarcolor text, timezone text,
        components text, transparent bool)');
    $pdo->exec('CREATE TABLE locks (id integer primary key asc, owner text, timeout integer, created integer,
        token text, scope integer, depth integer, uri text)');
    $pdo->exec('CREATE TABLE principals (id INTEGER PRIMARY KEY ASC, uri TEXT, email TEXT, displayname TEXT,
        vcardurl TEXT, UNIQUE(uri))');
    $pdo->exec('CREATE TABLE groupmembers (id INTEGER PRIMARY KEY ASC, principal_id INTEGER, member_id INTEGER,
        UNIQUE(principal_id, member_id))');
    $pdo->exec('CREATE TABLE users (id integer primary key asc, username TEXT, digesta1 TEXT, UNIQUE(username))');
    $principal = 'principals/' . $user;
    $insert = $pdo->prepare('INSERT INTO principals (uri, email, displayname) VALUES (?, ?, ?)');
    $insert->execute(array($principal, $user . '@example.org', $user));
    $insert->execute(array($principal . '/calendar-proxy-read', null, null));
    $insert->execute(array($principal . '/calendar-proxy-write', null, null));
    $pdo->prepare('INSERT INTO users (username, digesta1) VALUES (?, ?)')
        ->execute(array($user, md5($user . ':' . $realm . ':' . $password)));
    $pdo->prepare('INSERT INTO addressbooks (principaluri, displayname, uri, description, ctag)
        VALUES (?, ?, ?, ?, 1)')->execute(array($principal, 'Kontakte', 'kontakte', ''));
    $pdo->prepare('INSERT INTO calendars (principaluri, displayname, uri, ctag, description, calendarorder,
        calendarcolor, timezone, components, transparent) VALUES (?, ?, ?, 1, ?, 0, ?, ?, ?, 0)')
        ->execute(array($principal, 'Geburtstage', 'kalender', '', '', '', 'VEVENT'));
    $pdo->exec('COMMIT');
}

// sabre/dav 1.8 predates PHP 8: its notices and deprecations are no faults of a request.
error_reporting(E_ALL & ~E_DEPRECATED & ~E_NOTICE & ~E_WARNING);

require_once 'Sabre/autoload.php';

$principalBackend = new \Sabre\DAVACL\PrincipalBackend\PDO($pdo);
$nodes = array(
    new \Sabre\CalDAV\Principal\Collection($principalBackend),
    new \Sabre\CalDAV\CalendarRootNode($principalBackend, new \Sabre\CalDAV\Backend\PDO($pdo)),
    new \Sabre\CardDAV\AddressBookRoot($principalBackend, new \Sabre\CardDAV\Backend\PDO($pdo)),
);
$server = new \Sabre\DAV\Server($nodes);
$server->setBaseUri('/');
$server->addPlugin(new \Sabre\DAV\Auth\Plugin(new \Sabre\DAV\Auth\Backend\PDO($pdo), $realm));
$server->addPlugin(new \Sabre\CalDAV\Plugin());
$server->addPlugin(new \Sabre\CardDAV\Plugin());
$server->addPlugin(new \Sabre\DAVACL\Plugin());
$server->exec();
