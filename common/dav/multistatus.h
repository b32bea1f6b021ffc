#pragma once
// Reading of WebDAV multistatus answers (RFC 4918); filled in with the client.
