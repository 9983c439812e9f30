<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AboutDialog</name>
    <message>
        <source>About Sealgate %1</source>
        <translation>Über Sealgate %1</translation>
    </message>
    <message>
        <source>About...</source>
        <translation>Über...</translation>
    </message>
    <message>
        <source>SEALGATE %1 User Authentication System for Email</source>
        <translation>SEALGATE %1 – Absenderprüfung für E-Mail</translation>
    </message>
    <message>
        <source>Only expected mail gets through.</source>
        <translation>Nur erwartete Post kommt durch.</translation>
    </message>
    <message>
        <source>Files:</source>
        <translation>Dateien:</translation>
    </message>
    <message>
        <source>Data directory</source>
        <translation>Datenverzeichnis</translation>
    </message>
    <message>
        <source>Help:</source>
        <translation>Hilfe:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>User&apos;s guide</source>
        <translation>Benutzerhandbuch</translation>
    </message>
    <message>
        <source>Sealgate looks at your POP3 or IMAP mailbox at the interval you choose.
A message passes when its subject holds one of your stamps,
when it comes from a trusted sender, or when it was sent to
one of your trusted mailing lists. Normal mode deletes every
other message on the server (on IMAP it can move it to the junk
folder instead); Read-only mode only reports.
Put a stamp in your signature so that new correspondents get through.</source>
        <translation>Sealgate sieht im gewählten Abstand in Ihr POP3- oder IMAP-Postfach.
Eine Nachricht kommt durch, wenn ihr Betreff einen Ihrer Stempel trägt,
wenn sie von einem vertrauenswürdigen Absender kommt oder an eine
Ihrer vertrauenswürdigen Mailinglisten ging. Die Betriebsart Normal löscht
jede andere Nachricht auf dem Server (bei IMAP kann sie sie stattdessen
in den Junk-Ordner verschieben); Nur lesen meldet sie nur.
Setzen Sie einen Stempel in Ihre Signatur, damit neue Korrespondenten durchkommen.</translation>
    </message>
</context>
<context>
    <name>Autostart</name>
    <message>
        <source>%1: cannot create its folder</source>
        <translation>%1: sein Ordner kann nicht angelegt werden</translation>
    </message>
</context>
<context>
    <name>BrowserSignIn</name>
    <message>
        <source>The sign-in could not listen on the loopback address: %1</source>
        <translation>Die Anmeldung konnte nicht auf der Loopback-Adresse lauschen: %1</translation>
    </message>
    <message numerus="yes">
        <source>The sign-in was not completed within %n minute(s); try again.</source>
        <translation>
            <numerusform>Die Anmeldung wurde nicht innerhalb von %n Minute abgeschlossen; bitte erneut versuchen.</numerusform>
            <numerusform>Die Anmeldung wurde nicht innerhalb von %n Minuten abgeschlossen; bitte erneut versuchen.</numerusform>
        </translation>
    </message>
    <message>
        <source>Sign-in failed</source>
        <translation>Anmeldung fehlgeschlagen</translation>
    </message>
    <message>
        <source>The request is too long.</source>
        <translation>Die Anfrage ist zu lang.</translation>
    </message>
    <message>
        <source>Not found</source>
        <translation>Nicht gefunden</translation>
    </message>
    <message>
        <source>You can close this page and go back to Sealgate.</source>
        <translation>Sie können diese Seite schließen und zu Sealgate zurückkehren.</translation>
    </message>
    <message>
        <source>Sign-in already finished</source>
        <translation>Anmeldung bereits beendet</translation>
    </message>
    <message>
        <source>The answer did not belong to this sign-in.</source>
        <translation>Die Antwort gehörte nicht zu dieser Anmeldung.</translation>
    </message>
    <message>
        <source>The sign-in failed: the provider&apos;s answer did not carry the state of this sign-in.</source>
        <translation>Die Anmeldung ist fehlgeschlagen: Die Antwort des Anbieters trug nicht den Zustand (state) dieser Anmeldung.</translation>
    </message>
    <message>
        <source>The provider refused the sign-in: %1</source>
        <translation>Der Anbieter hat die Anmeldung abgelehnt: %1</translation>
    </message>
    <message>
        <source>The sign-in failed: the provider&apos;s answer carried no code.</source>
        <translation>Die Anmeldung ist fehlgeschlagen: Die Antwort des Anbieters enthielt keinen Code.</translation>
    </message>
    <message>
        <source>Signed in</source>
        <translation>Angemeldet</translation>
    </message>
    <message>
        <source>The provider did not grant the sign-in: %1</source>
        <translation>Der Anbieter hat die Anmeldung nicht gewährt: %1</translation>
    </message>
    <message>
        <source>The provider granted no refresh token, so Sealgate could not sign in again later; check the scope (offline access).</source>
        <translation>Der Anbieter hat kein Aktualisierungstoken ausgegeben, daher könnte sich Sealgate später nicht erneut anmelden; prüfen Sie den Bereich (Offline-Zugriff).</translation>
    </message>
    <message>
        <source>The sign-in could not be kept in the keyring: %1</source>
        <translation>Die Anmeldung konnte nicht im Schlüsselbund gespeichert werden: %1</translation>
    </message>
    <message>
        <source>Signed in.</source>
        <translation>Angemeldet.</translation>
    </message>
    <message>
        <source>Signed in as %1.</source>
        <translation>Angemeldet als %1.</translation>
    </message>
    <message>
        <source>Sign in in the browser window that opened; if none did, open this address:</source>
        <translation>Melden Sie sich im geöffneten Browserfenster an; falls keines erschien, öffnen Sie diese Adresse:</translation>
    </message>
    <message>
        <source>No browser could be started; open this address to sign in:</source>
        <translation>Es konnte kein Browser gestartet werden; öffnen Sie diese Adresse, um sich anzumelden:</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Keep the lists and settings in &lt;directory&gt; instead of the usual place.</source>
        <translation>Listen und Einstellungen in &lt;directory&gt; statt am üblichen Ort ablegen.</translation>
    </message>
    <message>
        <source>directory</source>
        <translation>Verzeichnis</translation>
    </message>
    <message>
        <source>%1: %2
Try &apos;%1 --help&apos; for more information.
</source>
        <translation>%1: %2
»%1 --help« gibt weitere Informationen.
</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>Unerwartetes Argument »%1«.</translation>
    </message>
    <message>
        <source>The option --data-dir needs a directory name.</source>
        <translation>Die Option --data-dir braucht einen Verzeichnisnamen.</translation>
    </message>
    <message>
        <source>Filter a sample mailbox on a server inside the program, in a temporary data directory; your own settings, lists and keyring are not used.</source>
        <translation>Ein Beispielpostfach auf einem Server im Programm filtern, in einem temporären Datenverzeichnis; Ihre eigenen Einstellungen, Listen und Ihr Schlüsselbund werden nicht verwendet.</translation>
    </message>
    <message>
        <source>The option --demo keeps its own temporary data directory; it cannot be combined with --data-dir.</source>
        <translation>Die Option --demo hat ein eigenes temporäres Datenverzeichnis; sie kann nicht mit --data-dir kombiniert werden.</translation>
    </message>
    <message>
        <source>Sign in with the browser (OAuth 2.0) for the account of the data directory, print the outcome and exit.</source>
        <translation>Im Browser (OAuth 2.0) für das Konto des Datenverzeichnisses anmelden, das Ergebnis ausgeben und beenden.</translation>
    </message>
    <message>
        <source>The demo mailbox needs no sign-in: --sign-in cannot be combined with --demo.</source>
        <translation>Das Demo-Postfach braucht keine Anmeldung: --sign-in kann nicht mit --demo kombiniert werden.</translation>
    </message>
    <message>
        <source>Deletes unauthorized mail from a POP3 or IMAP mailbox, or moves it to a junk folder.</source>
        <translation>Löscht nicht autorisierte Mails aus einem POP3- oder IMAP-Postfach oder verschiebt sie in einen Junk-Ordner.</translation>
    </message>
</context>
<context>
    <name>ConfirmDialog</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>CoreErrors</name>
    <message>
        <source>%1, line %2: %3 = &apos;%4&apos; cannot be read (expected %5)</source>
        <translation>%1, Zeile %2: %3 = &apos;%4&apos; ist nicht lesbar (erwartet: %5)</translation>
    </message>
    <message>
        <source>a whole number from 0 to %1</source>
        <translation>eine ganze Zahl von 0 bis %1</translation>
    </message>
    <message>
        <source>a folder name in printable ASCII, or nothing</source>
        <translation>ein Ordnername in druckbarem ASCII oder nichts</translation>
    </message>
    <message>
        <source>a folder name in printable ASCII</source>
        <translation>ein Ordnername in druckbarem ASCII</translation>
    </message>
    <message>
        <source>%1, line %2: &apos;%3&apos; cannot be read (expected key = value or a # comment)</source>
        <translation>%1, Zeile %2: &apos;%3&apos; ist nicht lesbar (erwartet: Schlüssel = Wert oder ein #-Kommentar)</translation>
    </message>
    <message>
        <source>%1, line %2: &apos;%3&apos; is not a setting this version knows; it is ignored</source>
        <translation>%1, Zeile %2: &apos;%3&apos; ist keine Einstellung, die diese Version kennt; sie wird übergangen</translation>
    </message>
    <message>
        <source>none, starttls or tls</source>
        <translation>none, starttls oder tls</translation>
    </message>
    <message>
        <source>a SHA-256 fingerprint such as AB:CD:..., or nothing</source>
        <translation>ein SHA-256-Fingerabdruck wie AB:CD:... oder nichts</translation>
    </message>
    <message>
        <source>pop3 or imap</source>
        <translation>pop3 oder imap</translation>
    </message>
    <message>
        <source>move or delete</source>
        <translation>move oder delete</translation>
    </message>
    <message>
        <source>password or oauth2</source>
        <translation>password oder oauth2</translation>
    </message>
    <message>
        <source>google, microsoft or custom</source>
        <translation>google, microsoft oder custom</translation>
    </message>
    <message>
        <source>an https address (plain http only on 127.0.0.1 or localhost)</source>
        <translation>eine https-Adresse (einfaches http nur auf 127.0.0.1 oder localhost)</translation>
    </message>
    <message>
        <source>no load was made</source>
        <translation>es wurde kein Laden versucht</translation>
    </message>
    <message>
        <source>%1 was not loaded (%2)</source>
        <translation>%1 wurde nicht geladen (%2)</translation>
    </message>
    <message>
        <source>%1; %2</source>
        <translation>%1; %2</translation>
    </message>
    <message>
        <source>%1: nothing is deleted until every list has loaded</source>
        <translation>%1: Es wird nichts gelöscht, bis jede Liste geladen ist</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a SHA-256 certificate fingerprint</source>
        <translation>&apos;%1&apos; ist kein SHA-256-Fingerabdruck eines Zertifikats</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a server address</source>
        <translation>&apos;%1&apos; ist keine Serveradresse</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a security setting (none, starttls or tls)</source>
        <translation>&apos;%1&apos; ist keine Sicherheitseinstellung (none, starttls oder tls)</translation>
    </message>
    <message>
        <source>could not log in again after the server refused a header: %1</source>
        <translation>nach der Ablehnung eines Kopfes durch den Server war keine erneute Anmeldung möglich: %1</translation>
    </message>
    <message>
        <source>The filter pass ended with an unexpected error.</source>
        <translation>Der Filterdurchlauf endete mit einem unerwarteten Fehler.</translation>
    </message>
    <message>
        <source>Old copies of deleted mail could not be removed: %1</source>
        <translation>Alte Kopien gelöschter Mails konnten nicht entfernt werden: %1</translation>
    </message>
    <message>
        <source>The filter log could not be written: %1</source>
        <translation>Das Filterprotokoll konnte nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>No OAuth client id is set: register the program with the provider and enter its client id (oauth_client_id)</source>
        <translation>Keine OAuth-Client-ID festgelegt: Registrieren Sie das Programm beim Anbieter und tragen Sie seine Client-ID ein (oauth_client_id)</translation>
    </message>
    <message>
        <source>The custom OAuth provider needs oauth_authorize_url and oauth_token_url</source>
        <translation>Der eigene OAuth-Anbieter braucht oauth_authorize_url und oauth_token_url</translation>
    </message>
    <message>
        <source>The OAuth endpoint %1 is refused: it must be https (plain http only on 127.0.0.1 or localhost)</source>
        <translation>Der OAuth-Endpunkt %1 wird abgelehnt: Er muss https sein (einfaches http nur auf 127.0.0.1 oder localhost)</translation>
    </message>
    <message>
        <source>Sign-in needed: the provider no longer accepts this account&apos;s sign-in; sign in again with the browser</source>
        <translation>Anmeldung erforderlich: Der Anbieter akzeptiert die Anmeldung dieses Kontos nicht mehr; melden Sie sich erneut im Browser an</translation>
    </message>
    <message>
        <source>Sign-in needed: this account has not been signed in with the browser yet (or the keyring is locked)</source>
        <translation>Anmeldung erforderlich: Dieses Konto wurde noch nicht im Browser angemeldet (oder der Schlüsselbund ist gesperrt)</translation>
    </message>
    <message>
        <source>The token endpoint granted no access token</source>
        <translation>Der Token-Endpunkt hat kein Zugriffstoken gewährt</translation>
    </message>
    <message>
        <source>Sign-in needed: the provider refused the stored sign-in (%1); sign in again with the browser</source>
        <translation>Anmeldung erforderlich: Der Anbieter hat die gespeicherte Anmeldung abgelehnt (%1); melden Sie sich erneut im Browser an</translation>
    </message>
    <message>
        <source>The access token could not be refreshed: %1</source>
        <translation>Das Zugriffstoken konnte nicht erneuert werden: %1</translation>
    </message>
    <message>
        <source>The mail password could not be kept in the keyring: %1. It is kept only until the program ends.</source>
        <translation>Das Mail-Passwort konnte nicht im Schlüsselbund gespeichert werden: %1. Es bleibt nur bis zum Programmende erhalten.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a protocol setting (pop3 or imap)</source>
        <translation>&apos;%1&apos; ist keine Protokolleinstellung (pop3 oder imap)</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not an IMAP reject setting (move or delete)</source>
        <translation>&apos;%1&apos; ist keine IMAP-Einstellung für abgewiesene Mail (move oder delete)</translation>
    </message>
</context>
<context>
    <name>DemoMode</name>
    <message>
        <source>The demo mailbox needs a temporary directory: %1</source>
        <translation>Das Demo-Postfach braucht ein temporäres Verzeichnis: %1</translation>
    </message>
    <message>
        <source>The demo mailbox reaches only its own server, %1. Set the POP Server back to it in User Information.</source>
        <translation>Das Demo-Postfach erreicht nur seinen eigenen Server, %1. Stellen Sie den POP-Server in den Benutzerinformationen wieder darauf ein.</translation>
    </message>
</context>
<context>
    <name>DesktopNotifier</name>
    <message>
        <source>Show Sealgate</source>
        <translation>Sealgate anzeigen</translation>
    </message>
</context>
<context>
    <name>Files</name>
    <message>
        <source>the copy is too large to be written out</source>
        <translation>die Kopie ist zu groß, um sie auszugeben</translation>
    </message>
    <message>
        <source>cannot create the data directory: not a directory</source>
        <translation>das Datenverzeichnis kann nicht angelegt werden: kein Verzeichnis</translation>
    </message>
    <message>
        <source>cannot create: %1</source>
        <translation>kann nicht angelegt werden: %1</translation>
    </message>
    <message>
        <source>not saved: the file was not loaded (%1), so it is left untouched</source>
        <translation>nicht gespeichert: die Datei wurde nicht geladen (%1) und bleibt daher unverändert</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>not a copy in the Deleted Mail folder</source>
        <translation>keine Kopie im Ordner der gelöschten Mails</translation>
    </message>
    <message>
        <source>it is a symbolic link; the log is never written through one</source>
        <translation>es ist eine symbolische Verknüpfung; das Protokoll wird nie über eine solche geschrieben</translation>
    </message>
    <message>
        <source>cannot create: %1 (it is the program&apos;s data file %2)</source>
        <translation>kann nicht angelegt werden: %1 (es ist die Datendatei %2 des Programms)</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>cannot write</source>
        <translation>kann nicht schreiben</translation>
    </message>
    <message>
        <source>%1 (the directory cannot take a new file, so the file was left as it was)</source>
        <translation>%1 (das Verzeichnis kann keine neue Datei aufnehmen, daher blieb die Datei, wie sie war)</translation>
    </message>
    <message>
        <source>cannot reserve room for the new content</source>
        <translation>kann keinen Platz für den neuen Inhalt reservieren</translation>
    </message>
    <message>
        <source>cannot close</source>
        <translation>kann nicht schließen</translation>
    </message>
    <message>
        <source>cannot create</source>
        <translation>kann nicht anlegen</translation>
    </message>
    <message>
        <source>cannot open</source>
        <translation>kann nicht öffnen</translation>
    </message>
    <message>
        <source>cannot read: not a regular file (%1)</source>
        <translation>kann nicht lesen: keine gewöhnliche Datei (%1)</translation>
    </message>
    <message>
        <source>cannot read</source>
        <translation>kann nicht lesen</translation>
    </message>
    <message>
        <source>%1 (the file is read-only)</source>
        <translation>%1 (die Datei ist schreibgeschützt)</translation>
    </message>
    <message>
        <source>cannot replace</source>
        <translation>kann nicht ersetzen</translation>
    </message>
</context>
<context>
    <name>MailErrors</name>
    <message>
        <source>The server &quot;%1&quot; has port &quot;%2&quot;; a port is a number from 1 to 65535</source>
        <translation>Der Server »%1« hat den Port »%2«; ein Port ist eine Zahl von 1 bis 65535</translation>
    </message>
    <message>
        <source>The server &quot;%1&quot; lacks the ] that ends its address</source>
        <translation>Beim Server »%1« fehlt die ], die seine Adresse beendet</translation>
    </message>
    <message>
        <source>The server &quot;%1&quot; has text after its address; write [address]:port</source>
        <translation>Der Server »%1« hat Text nach seiner Adresse; schreiben Sie [Adresse]:Port</translation>
    </message>
    <message>
        <source>No mail server is given; enter its name, e.g. pop.example.com</source>
        <translation>Kein Mailserver angegeben; geben Sie seinen Namen ein, z. B. pop.example.com</translation>
    </message>
    <message>
        <source>The server sent an empty IMAP response</source>
        <translation>Der Server hat eine leere IMAP-Antwort gesendet</translation>
    </message>
    <message>
        <source>The server closed the connection</source>
        <translation>Der Server hat die Verbindung geschlossen</translation>
    </message>
    <message>
        <source>The user id contains a line break or NUL character; nothing was sent to the server</source>
        <translation>Die Benutzerkennung enthält einen Zeilenumbruch oder ein NUL-Zeichen; nichts wurde an den Server gesendet</translation>
    </message>
    <message>
        <source>The password contains a line break or NUL character; nothing was sent to the server</source>
        <translation>Das Passwort enthält einen Zeilenumbruch oder ein NUL-Zeichen; nichts wurde an den Server gesendet</translation>
    </message>
    <message>
        <source>The server ended the session: %1</source>
        <translation>Der Server hat die Sitzung beendet: %1</translation>
    </message>
    <message>
        <source>The server refused CAPABILITY: %1</source>
        <translation>Der Server hat CAPABILITY abgelehnt: %1</translation>
    </message>
    <message>
        <source>The server offers no OAuth 2.0 sign-in (XOAUTH2 or OAUTHBEARER); the access token was not sent</source>
        <translation>Der Server bietet keine OAuth-2.0-Anmeldung (XOAUTH2 oder OAUTHBEARER); das Zugriffstoken wurde nicht gesendet</translation>
    </message>
    <message>
        <source>The server allows no login on this connection without TLS; choose SSL/TLS or STARTTLS. The password was not sent</source>
        <translation>Der Server erlaubt auf dieser Verbindung ohne TLS keine Anmeldung; wählen Sie SSL/TLS oder STARTTLS. Das Passwort wurde nicht gesendet</translation>
    </message>
    <message>
        <source>The server refused the login: %1</source>
        <translation>Der Server hat die Anmeldung abgelehnt: %1</translation>
    </message>
    <message>
        <source>%1; the session was closed without sending anything more</source>
        <translation>%1; die Sitzung wurde geschlossen, ohne noch etwas zu senden</translation>
    </message>
    <message>
        <source>%1; the session was closed</source>
        <translation>%1; die Sitzung wurde geschlossen</translation>
    </message>
    <message>
        <source>The server refused the sign-in (%1): %2</source>
        <translation>Der Server hat die Anmeldung (%1) abgelehnt: %2</translation>
    </message>
    <message>
        <source>The server refused the sign-in (%1): %2: %3</source>
        <translation>Der Server hat die Anmeldung (%1) abgelehnt: %2: %3</translation>
    </message>
    <message>
        <source>The server accepted a sign-in it had refused</source>
        <translation>Der Server hat eine Anmeldung angenommen, die er abgelehnt hatte</translation>
    </message>
    <message>
        <source>The server sent another challenge after the sign-in was refused</source>
        <translation>Der Server hat nach der abgelehnten Anmeldung eine weitere Aufforderung gesendet</translation>
    </message>
    <message>
        <source>The server sent a %1 challenge before the client&apos;s first message</source>
        <translation>Der Server hat vor der ersten Nachricht des Clients eine %1-Aufforderung gesendet</translation>
    </message>
    <message>
        <source>The server&apos;s %1 challenge is not base64</source>
        <translation>Die %1-Aufforderung des Servers ist kein Base64</translation>
    </message>
    <message>
        <source>The server&apos;s greeting &quot;%1&quot; is not IMAP; the session was closed</source>
        <translation>Die Begrüßung »%1« des Servers ist kein IMAP; die Sitzung wurde geschlossen</translation>
    </message>
    <message>
        <source>The server logged in before STARTTLS could protect the session; nothing was sent</source>
        <translation>Der Server hat angemeldet, bevor STARTTLS die Sitzung schützen konnte; nichts wurde gesendet</translation>
    </message>
    <message>
        <source>The server does not offer STARTTLS; the password was not sent</source>
        <translation>Der Server bietet kein STARTTLS an; das Passwort wurde nicht gesendet</translation>
    </message>
    <message>
        <source>The server closed the connection after STARTTLS; nothing more was sent</source>
        <translation>Der Server hat die Verbindung nach STARTTLS geschlossen; nichts weiter wurde gesendet</translation>
    </message>
    <message>
        <source>The server refused STARTTLS (&quot;%1&quot;); nothing more was sent</source>
        <translation>Der Server hat STARTTLS abgelehnt (»%1«); nichts weiter wurde gesendet</translation>
    </message>
    <message>
        <source>The server refused to move messages to &quot;%1&quot;: %2</source>
        <translation>Der Server hat abgelehnt, Nachrichten nach »%1« zu verschieben: %2</translation>
    </message>
    <message>
        <source>The server refused to copy messages to &quot;%1&quot;: %2</source>
        <translation>Der Server hat abgelehnt, Nachrichten nach »%1« zu kopieren: %2</translation>
    </message>
    <message>
        <source>%1 minute</source>
        <translation>%1 Minute</translation>
    </message>
    <message>
        <source>%1 minutes</source>
        <translation>%1 Minuten</translation>
    </message>
    <message>
        <source>%1 second</source>
        <translation>%1 Sekunde</translation>
    </message>
    <message>
        <source>%1 seconds</source>
        <translation>%1 Sekunden</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>The mail session was cancelled</source>
        <translation>Die Mail-Sitzung wurde abgebrochen</translation>
    </message>
    <message>
        <source>The mail session did not end within %1; it was closed without committing anything</source>
        <translation>Die Mail-Sitzung endete nicht innerhalb von %1; sie wurde geschlossen, ohne etwas festzuschreiben</translation>
    </message>
    <message>
        <source>The server did not complete its reply within %1</source>
        <translation>Der Server hat seine Antwort nicht innerhalb von %1 beendet</translation>
    </message>
    <message>
        <source>Waiting for the server failed: %1</source>
        <translation>Das Warten auf den Server ist fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Couldn&apos;t resolve hostname %1</source>
        <translation>Der Rechnername %1 konnte nicht aufgelöst werden</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to %1 port %2 (%3)</source>
        <translation>Keine Verbindung zu %1 Port %2 möglich (%3)</translation>
    </message>
    <message>
        <source>The server sent a line longer than %1 KiB</source>
        <translation>Der Server hat eine Zeile mit mehr als %1 KiB gesendet</translation>
    </message>
    <message>
        <source>TLS cannot start: the connection is closed</source>
        <translation>TLS kann nicht beginnen: die Verbindung ist geschlossen</translation>
    </message>
    <message>
        <source>The server sent data before the TLS handshake; the connection was closed and nothing more was sent</source>
        <translation>Der Server hat vor dem TLS-Handshake Daten gesendet; die Verbindung wurde geschlossen und nichts weiter gesendet</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>TLS cannot start</source>
        <translation>TLS kann nicht beginnen</translation>
    </message>
    <message>
        <source>The system&apos;s trusted certificates cannot be read</source>
        <translation>Die vertrauenswürdigen Zertifikate des Systems können nicht gelesen werden</translation>
    </message>
    <message>
        <source>The TLS handshake with %1 failed: the server closed the connection</source>
        <translation>Der TLS-Handshake mit %1 ist fehlgeschlagen: der Server hat die Verbindung geschlossen</translation>
    </message>
    <message>
        <source>The TLS handshake with %1 failed</source>
        <translation>Der TLS-Handshake mit %1 ist fehlgeschlagen</translation>
    </message>
    <message>
        <source>The server %1 sent no certificate</source>
        <translation>Der Server %1 hat kein Zertifikat gesendet</translation>
    </message>
    <message>
        <source>The certificate of %1 has changed since you trusted it. Trusted: %2; presented now: %3. Check with the server&apos;s administrator before you trust the new one.</source>
        <translation>Das Zertifikat von %1 hat sich geändert, seit Sie ihm vertraut haben. Vertraut: %2; jetzt vorgelegt: %3. Fragen Sie beim Administrator des Servers nach, bevor Sie dem neuen vertrauen.</translation>
    </message>
    <message>
        <source>The certificate of %1 is not trusted (%2). Its SHA-256 fingerprint is %3. If you know this is your server&apos;s certificate, choose &quot;Trust this certificate&quot; to accept it from now on.</source>
        <translation>Das Zertifikat von %1 ist nicht vertrauenswürdig (%2). Sein SHA-256-Fingerabdruck ist %3. Wenn Sie wissen, dass dies das Zertifikat Ihres Servers ist, wählen Sie »Diesem Zertifikat vertrauen«, um es von nun an anzunehmen.</translation>
    </message>
    <message>
        <source>%1; the session was closed without QUIT</source>
        <translation>%1; die Sitzung wurde ohne QUIT geschlossen</translation>
    </message>
    <message>
        <source>The access token contains a line break or NUL character; nothing was sent to the server</source>
        <translation>Das Zugriffstoken enthält einen Zeilenumbruch oder ein NUL-Zeichen; nichts wurde an den Server gesendet</translation>
    </message>
    <message>
        <source>The server&apos;s reply &quot;%1&quot; is neither +OK nor -ERR; the session was closed without QUIT</source>
        <translation>Die Antwort »%1« des Servers ist weder +OK noch -ERR; die Sitzung wurde ohne QUIT geschlossen</translation>
    </message>
    <message>
        <source>The server sent &quot;%1&quot; %2, where no reply was due; the session was out of step and was closed without QUIT</source>
        <translation>Der Server hat »%1« %2 gesendet, wo keine Antwort fällig war; die Sitzung war aus dem Takt und wurde ohne QUIT geschlossen</translation>
    </message>
    <message>
        <source>before a command went out</source>
        <translation>bevor ein Befehl hinausging</translation>
    </message>
    <message>
        <source>The server&apos;s reply was too large (%1); the session was closed without QUIT</source>
        <translation>Die Antwort des Servers war zu groß (%1); die Sitzung wurde ohne QUIT geschlossen</translation>
    </message>
    <message>
        <source>The server&apos;s listing line &quot;%1&quot; is not a message number and size; the session was closed without QUIT</source>
        <translation>Die Listenzeile »%1« des Servers ist keine Nachrichtennummer mit Größe; die Sitzung wurde ohne QUIT geschlossen</translation>
    </message>
    <message>
        <source>The server&apos;s listing numbers message %1 after message %2; the session was closed without QUIT</source>
        <translation>Die Liste des Servers nennt Nachricht %1 nach Nachricht %2; die Sitzung wurde ohne QUIT geschlossen</translation>
    </message>
    <message>
        <source>The server&apos;s listing holds more than %1 messages; the session was closed without QUIT</source>
        <translation>Die Liste des Servers enthält mehr als %1 Nachrichten; die Sitzung wurde ohne QUIT geschlossen</translation>
    </message>
    <message>
        <source>The server&apos;s unique-id line &quot;%1&quot; is not a message number and id; the session was closed without QUIT</source>
        <translation>Die Kennungszeile »%1« des Servers ist keine Nachrichtennummer mit Kennung; die Sitzung wurde ohne QUIT geschlossen</translation>
    </message>
    <message>
        <source>The server refused STLS (&quot;%1&quot;); nothing more was sent</source>
        <translation>Der Server hat STLS abgelehnt (»%1«); nichts weiter wurde gesendet</translation>
    </message>
    <message>
        <source>The server closed the connection after STLS; nothing more was sent</source>
        <translation>Der Server hat die Verbindung nach STLS geschlossen; nichts weiter wurde gesendet</translation>
    </message>
    <message>
        <source>The server&apos;s reply &quot;%1&quot; to AUTH is neither +OK, -ERR nor a challenge</source>
        <translation>Die Antwort »%1« des Servers auf AUTH ist weder +OK, -ERR noch eine Aufforderung</translation>
    </message>
    <message>
        <source>before the next command went out</source>
        <translation>bevor der nächste Befehl hinausging</translation>
    </message>
    <message>
        <source>after the last reply that was asked for</source>
        <translation>nach der letzten erbetenen Antwort</translation>
    </message>
    <message>
        <source>The server sent a reply where no reply was due; the session was out of step and ended without QUIT</source>
        <translation>Der Server hat eine Antwort gesendet, wo keine fällig war; die Sitzung war aus dem Takt und endete ohne QUIT</translation>
    </message>
    <message>
        <source>The server&apos;s +OK to QUIT was not followed by the end of the connection; the session may have been out of step</source>
        <translation>Auf das +OK des Servers zu QUIT folgte nicht das Ende der Verbindung; die Sitzung war womöglich aus dem Takt</translation>
    </message>
    <message>
        <source>The server did not answer QUIT</source>
        <translation>Der Server hat QUIT nicht beantwortet</translation>
    </message>
    <message>
        <source>The server refused to open the folder &quot;%1&quot;: %2</source>
        <translation>Der Server hat abgelehnt, den Ordner »%1« zu öffnen: %2</translation>
    </message>
    <message>
        <source>The server gave no UIDVALIDITY for the folder &quot;%1&quot;; nothing was done in it</source>
        <translation>Der Server hat für den Ordner »%1« keine UIDVALIDITY genannt; darin wurde nichts getan</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; does not exist and the server refused to create it: %2</source>
        <translation>Der Ordner »%1« existiert nicht, und der Server hat abgelehnt, ihn anzulegen: %2</translation>
    </message>
    <message>
        <source>The server refused to give the headers: %1</source>
        <translation>Der Server hat abgelehnt, die Köpfe zu liefern: %1</translation>
    </message>
    <message>
        <source>The server refused to flag copied messages: %1</source>
        <translation>Der Server hat abgelehnt, kopierte Nachrichten zu markieren: %1</translation>
    </message>
    <message>
        <source>The server refused to expunge copied messages: %1</source>
        <translation>Der Server hat abgelehnt, kopierte Nachrichten endgültig zu entfernen: %1</translation>
    </message>
    <message>
        <source>The server refused to flag messages deleted: %1</source>
        <translation>Der Server hat abgelehnt, Nachrichten als gelöscht zu markieren: %1</translation>
    </message>
    <message>
        <source>The server refused to expunge messages: %1</source>
        <translation>Der Server hat abgelehnt, Nachrichten endgültig zu entfernen: %1</translation>
    </message>
    <message>
        <source>The SCRAM digest could not be computed</source>
        <translation>Der SCRAM-Hashwert konnte nicht berechnet werden</translation>
    </message>
    <message>
        <source>The SCRAM signature could not be computed</source>
        <translation>Die SCRAM-Signatur konnte nicht berechnet werden</translation>
    </message>
    <message>
        <source>The SCRAM password key could not be computed</source>
        <translation>Der SCRAM-Schlüssel des Passworts konnte nicht berechnet werden</translation>
    </message>
    <message>
        <source>The system gave no random numbers for the SCRAM nonce</source>
        <translation>Das System hat keine Zufallszahlen für die SCRAM-Nonce geliefert</translation>
    </message>
    <message>
        <source>The server sent a SCRAM challenge after the exchange was complete</source>
        <translation>Der Server hat nach dem abgeschlossenen Austausch eine weitere SCRAM-Aufforderung gesendet</translation>
    </message>
    <message>
        <source>The server reported success without proving that it knows the password (no SCRAM server signature)</source>
        <translation>Der Server hat Erfolg gemeldet, ohne zu beweisen, dass er das Passwort kennt (keine SCRAM-Serversignatur)</translation>
    </message>
    <message>
        <source>The server&apos;s SCRAM message asks for an extension this program does not know</source>
        <translation>Die SCRAM-Nachricht des Servers verlangt eine Erweiterung, die dieses Programm nicht kennt</translation>
    </message>
    <message>
        <source>The server refused the sign-in (SCRAM error %1)</source>
        <translation>Der Server hat die Anmeldung abgelehnt (SCRAM-Fehler %1)</translation>
    </message>
    <message>
        <source>The server&apos;s first SCRAM message lacks its nonce, salt or iteration count</source>
        <translation>Der ersten SCRAM-Nachricht des Servers fehlen Nonce, Salt oder Iterationszahl</translation>
    </message>
    <message>
        <source>The server&apos;s SCRAM nonce does not continue the client&apos;s</source>
        <translation>Die SCRAM-Nonce des Servers setzt die des Clients nicht fort</translation>
    </message>
    <message>
        <source>The server&apos;s SCRAM salt is not base64</source>
        <translation>Das SCRAM-Salt des Servers ist kein Base64</translation>
    </message>
    <message>
        <source>The server&apos;s SCRAM iteration count is not a number</source>
        <translation>Die SCRAM-Iterationszahl des Servers ist keine Zahl</translation>
    </message>
    <message>
        <source>The server&apos;s SCRAM iteration count %1 is outside %2 to %3</source>
        <translation>Die SCRAM-Iterationszahl %1 des Servers liegt außerhalb von %2 bis %3</translation>
    </message>
    <message>
        <source>The server&apos;s SCRAM signature does not match: it does not know the password, so it is not the real server</source>
        <translation>Die SCRAM-Signatur des Servers stimmt nicht: Er kennt das Passwort nicht, ist also nicht der echte Server</translation>
    </message>
    <message>
        <source>The server sent a challenge to PLAIN, which has none</source>
        <translation>Der Server hat eine Aufforderung zu PLAIN gesendet, das keine kennt</translation>
    </message>
    <message>
        <source>The server sent a second challenge after refusing the token</source>
        <translation>Der Server hat nach der Ablehnung des Tokens eine zweite Aufforderung gesendet</translation>
    </message>
    <message>
        <source>The server refused the access token</source>
        <translation>Der Server hat das Zugriffstoken abgelehnt</translation>
    </message>
    <message>
        <source>The server refused the access token (status %1)</source>
        <translation>Der Server hat das Zugriffstoken abgelehnt (Status %1)</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>%1 - Demo mailbox</source>
        <translation>%1 - Demo-Postfach</translation>
    </message>
    <message>
        <source>The demo mailbox could not be started.</source>
        <translation>Das Demo-Postfach konnte nicht gestartet werden.</translation>
    </message>
    <message>
        <source>Demo: %1</source>
        <translation>Demo: %1</translation>
    </message>
    <message>
        <source>Demo mailbox - %1</source>
        <translation>Demo-Postfach - %1</translation>
    </message>
    <message>
        <source>Sealgate</source>
        <translation>Sealgate</translation>
    </message>
    <message>
        <source>This desktop has no notification area, so a closed window cannot be brought back from there.

Quit Sealgate, or keep filtering in the background?</source>
        <translation>Diese Arbeitsumgebung hat keinen Benachrichtigungsbereich, aus dem ein geschlossenes Fenster zurückgeholt werden könnte.

Sealgate beenden oder im Hintergrund weiterfiltern?</translation>
    </message>
    <message>
        <source>&amp;Keep Filtering</source>
        <translation>&amp;Weiterfiltern</translation>
    </message>
    <message>
        <source>&amp;Quit Sealgate</source>
        <translation>Sealgate &amp;beenden</translation>
    </message>
    <message>
        <source>Sealgate keeps filtering</source>
        <translation>Sealgate filtert weiter</translation>
    </message>
    <message>
        <source>Sealgate goes on filtering in the background. Start Sealgate again, or click this notification, to show its window.</source>
        <translation>Sealgate filtert im Hintergrund weiter. Starten Sie Sealgate erneut oder klicken Sie auf diese Benachrichtigung, um das Fenster anzuzeigen.</translation>
    </message>
    <message>
        <source>Sealgate %1 User Authentication System</source>
        <translation>Sealgate %1 – System zur Absenderprüfung</translation>
    </message>
    <message>
        <source>Processed Email:</source>
        <translation>Verarbeitete E-Mails:</translation>
    </message>
    <message>
        <source>Authorized Stamps:</source>
        <translation>Gültige Stempel:</translation>
    </message>
    <message>
        <source>Trusted Senders:</source>
        <translation>Vertrauenswürdige Absender:</translation>
    </message>
    <message>
        <source>Trusted Mailing Lists:</source>
        <translation>Vertrauenswürdige Mailinglisten:</translation>
    </message>
    <message>
        <source>Selected Stamp:</source>
        <translation>Gewählter Stempel:</translation>
    </message>
    <message>
        <source>UserID:</source>
        <translation>Benutzer-ID:</translation>
    </message>
    <message>
        <source>User ID</source>
        <translation>Benutzer-ID</translation>
    </message>
    <message>
        <source>Your UserID</source>
        <translation>Ihre Benutzer-ID</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Passwort:</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Your Password</source>
        <translation>Ihr Passwort</translation>
    </message>
    <message>
        <source>Mail Server:</source>
        <translation>Mailserver:</translation>
    </message>
    <message>
        <source>Mail server</source>
        <translation>Mailserver</translation>
    </message>
    <message>
        <source>Your Mail Server</source>
        <translation>Ihr Mailserver</translation>
    </message>
    <message>
        <source>Timer Setting:</source>
        <translation>Intervall:</translation>
    </message>
    <message>
        <source>Timer setting</source>
        <translation>Intervall</translation>
    </message>
    <message>
        <source>Interval between Auto-Filters</source>
        <translation>Zeit zwischen zwei automatischen Filterläufen</translation>
    </message>
    <message>
        <source>Operation:</source>
        <translation>Betriebsart:</translation>
    </message>
    <message>
        <source>Operation</source>
        <translation>Betriebsart</translation>
    </message>
    <message>
        <source>Mode of Operation</source>
        <translation>Betriebsart</translation>
    </message>
    <message>
        <source>Current time</source>
        <translation>Aktuelle Uhrzeit</translation>
    </message>
    <message>
        <source>Time last filtered</source>
        <translation>Zeit des letzten Filterlaufs</translation>
    </message>
    <message>
        <source>Status of the program</source>
        <translation>Status des Programms</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Number of emails processed</source>
        <translation>Anzahl der verarbeiteten E-Mails</translation>
    </message>
    <message>
        <source>Emails processed</source>
        <translation>Verarbeitete E-Mails</translation>
    </message>
    <message>
        <source>Start Auto-Filter</source>
        <translation>Auto-Filter starten</translation>
    </message>
    <message>
        <source>Starts the auto-filter with your timer settings</source>
        <translation>Startet den Auto-Filter mit Ihrem Intervall</translation>
    </message>
    <message>
        <source>Manual Filter</source>
        <translation>Jetzt filtern</translation>
    </message>
    <message>
        <source>Perform a manual filter</source>
        <translation>Einen Filterlauf jetzt ausführen</translation>
    </message>
    <message>
        <source>GenerateStamp</source>
        <translation>Stempel erzeugen</translation>
    </message>
    <message>
        <source>Generate an authorized stamp</source>
        <translation>Einen gültigen Stempel erzeugen</translation>
    </message>
    <message>
        <source>Stop Auto-Filter</source>
        <translation>Auto-Filter anhalten</translation>
    </message>
    <message>
        <source>Stop the auto-filter</source>
        <translation>Den Auto-Filter anhalten</translation>
    </message>
    <message>
        <source>ToolTray</source>
        <translation>In den Infobereich</translation>
    </message>
    <message>
        <source>Minimize the application to the tooltray</source>
        <translation>Das Programm in den Infobereich verkleinern</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Terminate this program</source>
        <translation>Dieses Programm beenden</translation>
    </message>
    <message>
        <source>Processed email</source>
        <translation>Verarbeitete E-Mails</translation>
    </message>
    <message>
        <source>List of messages in the mail server</source>
        <translation>Liste der Nachrichten auf dem Mailserver</translation>
    </message>
    <message>
        <source>Authorized stamps</source>
        <translation>Gültige Stempel</translation>
    </message>
    <message>
        <source>List of authorized stamps that are generated.  Right-click for options</source>
        <translation>Liste der erzeugten gültigen Stempel. Rechtsklick für weitere Befehle</translation>
    </message>
    <message>
        <source>Trusted senders</source>
        <translation>Vertrauenswürdige Absender</translation>
    </message>
    <message>
        <source>List of trusted senders (from the FROM: &amp; REPLY-TO: fields).  Right-click for options</source>
        <translation>Liste der vertrauenswürdigen Absender (aus den Feldern FROM: und REPLY-TO:). Rechtsklick für weitere Befehle</translation>
    </message>
    <message>
        <source>Trusted mailing lists</source>
        <translation>Vertrauenswürdige Mailinglisten</translation>
    </message>
    <message>
        <source>List of trusted mailing lists (from the TO: , CC: &amp; SENDER: fields).  Right-click for options</source>
        <translation>Liste der vertrauenswürdigen Mailinglisten (aus den Feldern TO:, CC: und SENDER:). Rechtsklick für weitere Befehle</translation>
    </message>
    <message>
        <source>Selected stamp</source>
        <translation>Gewählter Stempel</translation>
    </message>
    <message>
        <source>User-selected stamp from list of authorized stamps</source>
        <translation>Der aus der Liste gültiger Stempel gewählte Stempel</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>Open Deleted Mail Folder</source>
        <translation>Ordner mit gelöschten Mails öffnen</translation>
    </message>
    <message>
        <source>Open Filter Log</source>
        <translation>Filterprotokoll öffnen</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>F&amp;ilter</source>
        <translation>F&amp;ilter</translation>
    </message>
    <message>
        <source>&amp;Stamp</source>
        <translation>&amp;Stempel</translation>
    </message>
    <message>
        <source>Generate Stamp</source>
        <translation>Stempel erzeugen</translation>
    </message>
    <message>
        <source>Create Own Stamp</source>
        <translation>Eigenen Stempel anlegen</translation>
    </message>
    <message>
        <source>Delete Stamp</source>
        <translation>Stempel löschen</translation>
    </message>
    <message>
        <source>Print Current Stamp to file</source>
        <translation>Gewählten Stempel in Datei schreiben</translation>
    </message>
    <message>
        <source>Save Stamp List</source>
        <translation>Stempelliste speichern</translation>
    </message>
    <message>
        <source>S&amp;enders</source>
        <translation>&amp;Absender</translation>
    </message>
    <message>
        <source>Add Sender</source>
        <translation>Absender hinzufügen</translation>
    </message>
    <message>
        <source>Delete Sender</source>
        <translation>Absender löschen</translation>
    </message>
    <message>
        <source>Save Senders List</source>
        <translation>Absenderliste speichern</translation>
    </message>
    <message>
        <source>&amp;Mailing List</source>
        <translation>&amp;Mailingliste</translation>
    </message>
    <message>
        <source>Add Mailing List</source>
        <translation>Mailingliste hinzufügen</translation>
    </message>
    <message>
        <source>Delete Mailing List</source>
        <translation>Mailingliste löschen</translation>
    </message>
    <message>
        <source>Save Mailing List</source>
        <translation>Mailinglisten speichern</translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation>E&amp;xtras</translation>
    </message>
    <message>
        <source>User Information</source>
        <translation>Benutzerdaten</translation>
    </message>
    <message>
        <source>Stamp Configuration</source>
        <translation>Stempel-Einstellungen</translation>
    </message>
    <message>
        <source>Start when I log in</source>
        <translation>Beim Anmelden starten</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Rejected Mail...</source>
        <translation>Abgewiesene Mail...</translation>
    </message>
    <message>
        <source>Trust Sender %1</source>
        <translation>Absender %1 vertrauen</translation>
    </message>
    <message>
        <source>No notification area: the window stays open</source>
        <translation>Kein Infobereich: Das Fenster bleibt offen</translation>
    </message>
    <message>
        <source>The trusted lists have changes that are not saved.
Save them before quitting?</source>
        <translation>Die Listen haben ungespeicherte Änderungen.
Vor dem Beenden speichern?</translation>
    </message>
    <message>
        <source>Changed: %1</source>
        <translation>Geändert: %1</translation>
    </message>
    <message>
        <source>Trust this certificate</source>
        <translation>Diesem Zertifikat vertrauen</translation>
    </message>
    <message>
        <source>Sign-in needed: open User Information, Sign-in, and sign in with the browser again.</source>
        <translation>Anmeldung erforderlich: Öffnen Sie Benutzerdaten, Anmeldung, und melden Sie sich erneut im Browser an.</translation>
    </message>
    <message>
        <source>Signs in with the password.</source>
        <translation>Meldet sich mit dem Passwort an.</translation>
    </message>
    <message>
        <source>Sign-in needed: the provider no longer accepts the last sign-in.</source>
        <translation>Anmeldung erforderlich: Der Anbieter akzeptiert die letzte Anmeldung nicht mehr.</translation>
    </message>
    <message>
        <source>Signed in as %1.</source>
        <translation>Angemeldet als %1.</translation>
    </message>
    <message>
        <source>Not signed in.</source>
        <translation>Nicht angemeldet.</translation>
    </message>
    <message>
        <source>Switch to Normal</source>
        <translation>Zu Normal wechseln</translation>
    </message>
    <message>
        <source>Keep Read-only</source>
        <translation>Bei „Nur lesen“ bleiben</translation>
    </message>
    <message>
        <source>The certificate of %1 has changed since you trusted it.

Trusted: %2
Presented now: %3

Check with the server&apos;s administrator that the certificate was replaced before you trust the new one.</source>
        <translation>Das Zertifikat von %1 hat sich geändert, seit Sie ihm vertraut haben.

Vertraut: %2
Jetzt vorgelegt: %3

Fragen Sie beim Administrator des Servers nach, ob das Zertifikat ersetzt wurde, bevor Sie dem neuen vertrauen.</translation>
    </message>
    <message>
        <source>Trust the new certificate</source>
        <translation>Dem neuen Zertifikat vertrauen</translation>
    </message>
    <message>
        <source>Judge Old Mail Once...</source>
        <translation>Alte Mail einmal beurteilen...</translation>
    </message>
    <message>
        <source>Judge Old Mail Once</source>
        <translation>Alte Mail einmal beurteilen</translation>
    </message>
    <message>
        <source>There is no mail in %1 to judge.</source>
        <translation>In %1 gibt es keine Mail zu beurteilen.</translation>
    </message>
    <message numerus="yes">
        <source>The Read-only pass judged the %n message(s) in %1: every one is authorized, so there is nothing to act on.</source>
        <translation>
            <numerusform>Der Durchgang „Nur lesen“ hat die %n Nachricht in %1 beurteilt: Sie ist zugelassen, es gibt nichts zu tun.</numerusform>
            <numerusform>Der Durchgang „Nur lesen“ hat die %n Nachrichten in %1 beurteilt: Jede ist zugelassen, es gibt nichts zu tun.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The Read-only pass judged the %n message(s) in %1; %2 of them are not authorized (see the report). Nothing is acted on in Read-only mode: choose Normal in User Information, then Judge Old Mail Once again.</source>
        <translation>
            <numerusform>Der Durchgang „Nur lesen“ hat die %n Nachricht in %1 beurteilt; %2 davon ist nicht zugelassen (siehe Bericht). Im Modus „Nur lesen“ geschieht nichts: Wählen Sie Normal in den Benutzerdaten und dann erneut „Alte Mail einmal beurteilen“.</numerusform>
            <numerusform>Der Durchgang „Nur lesen“ hat die %n Nachrichten in %1 beurteilt; %2 davon sind nicht zugelassen (siehe Bericht). Im Modus „Nur lesen“ geschieht nichts: Wählen Sie Normal in den Benutzerdaten und dann erneut „Alte Mail einmal beurteilen“.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The Read-only pass judged the %n message(s) already in %1; %2 of them are not authorized (see the report). Move them to the junk folder now?</source>
        <translation>
            <numerusform>Der Durchgang „Nur lesen“ hat die %n Nachricht beurteilt, die schon in %1 liegt; %2 davon ist nicht zugelassen (siehe Bericht). Jetzt in den Junk-Ordner verschieben?</numerusform>
            <numerusform>Der Durchgang „Nur lesen“ hat die %n Nachrichten beurteilt, die schon in %1 liegen; %2 davon sind nicht zugelassen (siehe Bericht). Jetzt in den Junk-Ordner verschieben?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The Read-only pass judged the %n message(s) already in %1; %2 of them are not authorized (see the report). Delete them from the server now? A copy of each is kept in Deleted Mail.</source>
        <translation>
            <numerusform>Der Durchgang „Nur lesen“ hat die %n Nachricht beurteilt, die schon in %1 liegt; %2 davon ist nicht zugelassen (siehe Bericht). Jetzt vom Server löschen? Von jeder bleibt eine Kopie bei den gelöschten Mails.</numerusform>
            <numerusform>Der Durchgang „Nur lesen“ hat die %n Nachrichten beurteilt, die schon in %1 liegen; %2 davon sind nicht zugelassen (siehe Bericht). Jetzt vom Server löschen? Von jeder bleibt eine Kopie bei den gelöschten Mails.</numerusform>
        </translation>
    </message>
    <message>
        <source>Move Them</source>
        <translation>Verschieben</translation>
    </message>
    <message>
        <source>Delete Them</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Leave Them</source>
        <translation>Liegen lassen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Only an IMAP folder keeps old mail apart: a POP3 pass already judges every message waiting on the server.</source>
        <translation>Nur ein IMAP-Ordner hält alte Mail getrennt: Ein POP3-Durchgang beurteilt schon jede Nachricht, die auf dem Server wartet.</translation>
    </message>
    <message>
        <source>Make room or fix the files&apos; rights, then try again.</source>
        <translation>Schaffen Sie Platz oder korrigieren Sie die Zugriffsrechte der Dateien und versuchen Sie es dann erneut.</translation>
    </message>
    <message>
        <source>&amp;Quit Anyway</source>
        <translation>&amp;Trotzdem beenden</translation>
    </message>
    <message>
        <source>A pass is running; restore the message when it has ended.</source>
        <translation>Ein Durchgang läuft; stellen Sie die Nachricht wieder her, wenn er beendet ist.</translation>
    </message>
    <message>
        <source>The account is not set up; complete User Information first.</source>
        <translation>Das Konto ist nicht eingerichtet; füllen Sie zuerst die Benutzerdaten aus.</translation>
    </message>
    <message>
        <source>This message was moved on another account than the one set up now; move it back with your mail program.</source>
        <translation>Diese Nachricht wurde in einem anderen Konto als dem jetzt eingerichteten verschoben; verschieben Sie sie mit Ihrem E-Mail-Programm zurück.</translation>
    </message>
    <message>
        <source>Restoring from here needs a password sign-in; move the message back from the folder %1 with your mail program.</source>
        <translation>Das Wiederherstellen von hier aus braucht eine Anmeldung mit Passwort; verschieben Sie die Nachricht mit Ihrem E-Mail-Programm aus dem Ordner %1 zurück.</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <comment>a panel&apos;s name, then its text</comment>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>To Notification Area</source>
        <translation>In den Infobereich</translation>
    </message>
</context>
<context>
    <name>PlatformErrors</name>
    <message>
        <source>The keyring could not be read</source>
        <translation>Der Schlüsselbund konnte nicht gelesen werden</translation>
    </message>
    <message>
        <source>The keyring did not accept the password</source>
        <translation>Der Schlüsselbund hat das Passwort nicht angenommen</translation>
    </message>
    <message>
        <source>The keyring could not remove the password</source>
        <translation>Der Schlüsselbund konnte das Passwort nicht entfernen</translation>
    </message>
</context>
<context>
    <name>RejectedMailModel</name>
    <message>
        <source>(cannot be read: %1)</source>
        <translation>(nicht lesbar: %1)</translation>
    </message>
    <message>
        <source>Rejected</source>
        <translation>Abgewiesen</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Von</translation>
    </message>
    <message>
        <source>Subject</source>
        <translation>Betreff</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Konto</translation>
    </message>
</context>
<context>
    <name>RejectedMailWindow</name>
    <message>
        <source>Rejected Mail</source>
        <translation>Abgewiesene Mail</translation>
    </message>
    <message>
        <source>Save Message As</source>
        <translation>Nachricht speichern unter</translation>
    </message>
    <message>
        <source>Mail messages (*.eml)</source>
        <translation>E-Mail-Nachrichten (*.eml)</translation>
    </message>
    <message>
        <source>&amp;Search:</source>
        <translation>&amp;Suchen:</translation>
    </message>
    <message>
        <source>From or Subject</source>
        <translation>Von oder Betreff</translation>
    </message>
    <message>
        <source>Trust &amp;Sender</source>
        <translation>&amp;Absender vertrauen</translation>
    </message>
    <message>
        <source>Trust Mailing &amp;List...</source>
        <translation>&amp;Mailingliste vertrauen...</translation>
    </message>
    <message>
        <source>&amp;Restore</source>
        <translation>&amp;Wiederherstellen</translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation>Speichern &amp;unter...</translation>
    </message>
    <message>
        <source>&amp;Delete Copy Now</source>
        <translation>Kopie jetzt &amp;löschen</translation>
    </message>
    <message>
        <source>Attachments (not opened):</source>
        <translation>Anhänge (werden nicht geöffnet):</translation>
    </message>
    <message>
        <source>The record of seen messages could not be read: %1</source>
        <translation>Die Liste der gesehenen Nachrichten konnte nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>Reading the Deleted Mail folder...</source>
        <translation>Der Ordner der gelöschten Mail wird gelesen...</translation>
    </message>
    <message>
        <source>No copies of deleted mail are kept.</source>
        <translation>Es sind keine Kopien gelöschter Mail aufbewahrt.</translation>
    </message>
    <message numerus="yes">
        <source>%n kept copy(ies)</source>
        <translation>
            <numerusform>%n aufbewahrte Kopie</numerusform>
            <numerusform>%n aufbewahrte Kopien</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n found</source>
        <translation>
            <numerusform>, %n gefunden</numerusform>
            <numerusform>, %n gefunden</numerusform>
        </translation>
    </message>
    <message>
        <source> (reading headers: %1 of %2)</source>
        <translation> (Kopfzeilen werden gelesen: %1 von %2)</translation>
    </message>
    <message numerus="yes">
        <source>%n message(s) selected.</source>
        <translation>
            <numerusform>%n Nachricht ausgewählt.</numerusform>
            <numerusform>%n Nachrichten ausgewählt.</numerusform>
        </translation>
    </message>
    <message>
        <source>Reading...</source>
        <translation>Wird gelesen...</translation>
    </message>
    <message>
        <source>This copy cannot be read: %1</source>
        <translation>Diese Kopie ist nicht lesbar: %1</translation>
    </message>
    <message>
        <source>From:</source>
        <translation>Von:</translation>
    </message>
    <message>
        <source>Reply-To:</source>
        <translation>Antwort an:</translation>
    </message>
    <message>
        <source>To:</source>
        <translation>An:</translation>
    </message>
    <message>
        <source>Cc:</source>
        <translation>Kopie:</translation>
    </message>
    <message>
        <source>Date:</source>
        <translation>Datum:</translation>
    </message>
    <message>
        <source>Subject:</source>
        <translation>Betreff:</translation>
    </message>
    <message>
        <source>This copy is not a mail message that can be read; its raw text follows.</source>
        <translation>Diese Kopie ist keine lesbare E-Mail-Nachricht; es folgt ihr Rohtext.</translation>
    </message>
    <message>
        <source>[The rest of the message is not shown.]</source>
        <translation>[Der Rest der Nachricht wird nicht angezeigt.]</translation>
    </message>
    <message>
        <source>(no name, %1)</source>
        <translation>(ohne Namen, %1)</translation>
    </message>
    <message>
        <source>The record of seen messages could not be saved: %1</source>
        <translation>Die Liste der gesehenen Nachrichten konnte nicht gespeichert werden: %1</translation>
    </message>
    <message>
        <source>The selected mail names no sender address that can be trusted.</source>
        <translation>Die ausgewählte Mail nennt keine Absenderadresse, der vertraut werden kann.</translation>
    </message>
    <message>
        <source>The sender is already trusted.</source>
        <translation>Dem Absender wird schon vertraut.</translation>
    </message>
    <message numerus="yes">
        <source>%n sender(s) added to the sender list.</source>
        <translation>
            <numerusform>%n Absender zur Absenderliste hinzugefügt.</numerusform>
            <numerusform>%n Absender zur Absenderliste hinzugefügt.</numerusform>
        </translation>
    </message>
    <message>
        <source>The selected mail names no To or Cc address that can be trusted.</source>
        <translation>Die ausgewählte Mail nennt keine An- oder Kopie-Adresse, der vertraut werden kann.</translation>
    </message>
    <message>
        <source>The mailing list is already trusted.</source>
        <translation>Der Mailingliste wird schon vertraut.</translation>
    </message>
    <message numerus="yes">
        <source>%n mailing list(s) added.</source>
        <translation>
            <numerusform>%n Mailingliste hinzugefügt.</numerusform>
            <numerusform>%n Mailinglisten hinzugefügt.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n message(s) restored.</source>
        <translation>
            <numerusform>%n Nachricht wiederhergestellt.</numerusform>
            <numerusform>%n Nachrichten wiederhergestellt.</numerusform>
        </translation>
    </message>
    <message>
        <source>The message was written to %1, but xdg-open could not be started to open it. Install xdg-utils, or open the file with your mail program.</source>
        <translation>Die Nachricht wurde nach %1 geschrieben, aber xdg-open konnte nicht gestartet werden, um sie zu öffnen. Installieren Sie xdg-utils oder öffnen Sie die Datei mit Ihrem Mailprogramm.</translation>
    </message>
    <message>
        <source>Saved as %1.</source>
        <translation>Gespeichert als %1.</translation>
    </message>
    <message numerus="yes">
        <source>Delete %n kept copy(ies) now? A deleted copy cannot be restored.</source>
        <translation>
            <numerusform>%n aufbewahrte Kopie jetzt löschen? Eine gelöschte Kopie kann nicht wiederhergestellt werden.</numerusform>
            <numerusform>%n aufbewahrte Kopien jetzt löschen? Eine gelöschte Kopie kann nicht wiederhergestellt werden.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n copy(ies) deleted.</source>
        <translation>
            <numerusform>%n Kopie gelöscht.</numerusform>
            <numerusform>%n Kopien gelöscht.</numerusform>
        </translation>
    </message>
    <message>
        <source>Trust Mailing List</source>
        <translation>Mailingliste vertrauen</translation>
    </message>
    <message>
        <source>Trust mail sent to:</source>
        <translation>Mail vertrauen, die gesendet wird an:</translation>
    </message>
    <message>
        <source>The sender is trusted when the running pass has ended.</source>
        <translation>Dem Absender wird vertraut, sobald der laufende Durchgang beendet ist.</translation>
    </message>
    <message>
        <source>The mailing list is trusted when the running pass has ended.</source>
        <translation>Der Mailingliste wird vertraut, sobald der laufende Durchgang beendet ist.</translation>
    </message>
    <message>
        <source>Kept copies of deleted mail</source>
        <translation>Aufbewahrte Kopien gelöschter Mail</translation>
    </message>
    <message>
        <source>Selected message</source>
        <translation>Ausgewählte Nachricht</translation>
    </message>
    <message>
        <source>Message-ID:</source>
        <translation>Message-ID:</translation>
    </message>
    <message>
        <source>A pass moved this message from the folder %1 into the folder %2 on the server; no copy of it is kept here. Restore moves it back to %1.</source>
        <translation>Ein Durchgang hat diese Nachricht auf dem Server aus dem Ordner %1 in den Ordner %2 verschoben; hier wird keine Kopie aufbewahrt. „Wiederherstellen“ verschiebt sie zurück nach %1.</translation>
    </message>
    <message>
        <source>The server did not say where in %1 it put the message, so it cannot be restored from here; look for it there with your mail program.</source>
        <translation>Der Server hat nicht gesagt, wo in %1 er die Nachricht abgelegt hat, daher lässt sie sich von hier aus nicht wiederherstellen; suchen Sie sie dort mit Ihrem E-Mail-Programm.</translation>
    </message>
    <message>
        <source>This message is in the folder %1 on the server; move it back with your mail program.</source>
        <translation>Diese Nachricht liegt auf dem Server im Ordner %1; verschieben Sie sie mit Ihrem E-Mail-Programm zurück.</translation>
    </message>
    <message>
        <source>Moving the message back to %1 on the server...</source>
        <translation>Die Nachricht wird auf dem Server zurück nach %1 verschoben …</translation>
    </message>
    <message>
        <source>The message is back in %1 on the server.</source>
        <translation>Die Nachricht ist auf dem Server wieder in %1.</translation>
    </message>
    <message>
        <source>Attachments of the selected message</source>
        <translation>Anhänge der ausgewählten Nachricht</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>ReportView</name>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>&amp;Alles auswählen</translation>
    </message>
</context>
<context>
    <name>SignInDialog</name>
    <message>
        <source>Sign-in</source>
        <translation>Anmeldung</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Google (browser sign-in)</source>
        <translation>Google (Anmeldung im Browser)</translation>
    </message>
    <message>
        <source>Microsoft (browser sign-in)</source>
        <translation>Microsoft (Anmeldung im Browser)</translation>
    </message>
    <message>
        <source>Other provider (browser sign-in)</source>
        <translation>Anderer Anbieter (Anmeldung im Browser)</translation>
    </message>
    <message>
        <source>the provider&apos;s own</source>
        <translation>die des Anbieters</translation>
    </message>
    <message>
        <source>Sign in with browser</source>
        <translation>Im Browser anmelden</translation>
    </message>
    <message>
        <source>Sign in with:</source>
        <translation>Anmelden mit:</translation>
    </message>
    <message>
        <source>Client id:</source>
        <translation>Client-ID:</translation>
    </message>
    <message>
        <source>Client secret (if any):</source>
        <translation>Client-Geheimnis (falls vorhanden):</translation>
    </message>
    <message>
        <source>Authorization URL:</source>
        <translation>Autorisierungs-URL:</translation>
    </message>
    <message>
        <source>Token URL:</source>
        <translation>Token-URL:</translation>
    </message>
    <message>
        <source>Scope:</source>
        <translation>Bereich:</translation>
    </message>
    <message>
        <source>Waiting for the sign-in in the browser...</source>
        <translation>Warte auf die Anmeldung im Browser...</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>SingleInstance</name>
    <message>
        <source>another computer</source>
        <translation>einem anderen Rechner</translation>
    </message>
    <message>
        <source>Sealgate is already running with the data folder %1 on %2 (process %3).

Two programs on one data folder would overwrite each other&apos;s lists. Quit the other one first.</source>
        <translation>Sealgate läuft bereits mit dem Datenordner %1 auf %2 (Prozess %3).

Zwei Programme mit einem Datenordner würden sich gegenseitig die Listen überschreiben. Beenden Sie zuerst das andere.</translation>
    </message>
</context>
<context>
    <name>StampConfigDialog</name>
    <message>
        <source>Stamp Configuration</source>
        <translation>Stempel-Einstellungen</translation>
    </message>
    <message>
        <source>Stamp Size</source>
        <translation>Stempellänge</translation>
    </message>
    <message>
        <source>5 characters</source>
        <translation>5 Zeichen</translation>
    </message>
    <message>
        <source>6 characters</source>
        <translation>6 Zeichen</translation>
    </message>
    <message>
        <source>7 characters</source>
        <translation>7 Zeichen</translation>
    </message>
    <message>
        <source>8 characters</source>
        <translation>8 Zeichen</translation>
    </message>
    <message>
        <source>Expiry Date</source>
        <translation>Ablaufdatum</translation>
    </message>
    <message>
        <source>Tomorrow</source>
        <translation>Morgen</translation>
    </message>
    <message>
        <source>1 Week from Today</source>
        <translation>In einer Woche</translation>
    </message>
    <message>
        <source>30 Days (1 Month)</source>
        <translation>30 Tage (1 Monat)</translation>
    </message>
    <message>
        <source>90 Days (3 Months)</source>
        <translation>90 Tage (3 Monate)</translation>
    </message>
    <message>
        <source>180 Days (6 Months)</source>
        <translation>180 Tage (6 Monate)</translation>
    </message>
    <message>
        <source>364 Days (1 Year)</source>
        <translation>364 Tage (1 Jahr)</translation>
    </message>
    <message>
        <source>Signature File</source>
        <translation>Signaturdatei</translation>
    </message>
    <message>
        <source>Signature file</source>
        <translation>Signaturdatei</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Durchsuchen...</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>TextEntryDialog</name>
    <message>
        <source>Add Trusted Sender</source>
        <translation>Vertrauenswürdigen Absender hinzufügen</translation>
    </message>
    <message>
        <source>Sender&apos;s Email Address </source>
        <translation>E-Mail-Adresse des Absenders </translation>
    </message>
    <message>
        <source>Add Mailing List</source>
        <translation>Mailingliste hinzufügen</translation>
    </message>
    <message>
        <source>Mailing List Address</source>
        <translation>Adresse der Mailingliste</translation>
    </message>
    <message>
        <source>Create Own Stamp</source>
        <translation>Eigenen Stempel anlegen</translation>
    </message>
    <message>
        <source>Stamp</source>
        <translation>Stempel</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
</context>
<context>
    <name>TrayIcon</name>
    <message>
        <source>Restore</source>
        <translation>Wiederherstellen</translation>
    </message>
    <message>
        <source>Manual Filter</source>
        <translation>Jetzt filtern</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Sealgate User Authentication System</source>
        <translation>Sealgate – System zur Absenderprüfung</translation>
    </message>
</context>
<context>
    <name>UserInfoDialog</name>
    <message>
        <source>Try the demo mailbox</source>
        <translation>Demo-Postfach ausprobieren</translation>
    </message>
    <message>
        <source>Watch the filter work on a sample mailbox, without an account</source>
        <translation>Den Filter an einem Beispielpostfach arbeiten sehen, ohne Konto</translation>
    </message>
    <message>
        <source>User Information</source>
        <translation>Benutzerdaten</translation>
    </message>
    <message>
        <source>Enter Your Information:</source>
        <translation>Ihre Angaben:</translation>
    </message>
    <message>
        <source>UserID:</source>
        <translation>Benutzer-ID:</translation>
    </message>
    <message>
        <source>User ID</source>
        <translation>Benutzer-ID</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Passwort:</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>POP Server:</source>
        <translation>POP-Server:</translation>
    </message>
    <message>
        <source>Mail server</source>
        <translation>Mailserver</translation>
    </message>
    <message>
        <source>Security:</source>
        <translation>Sicherheit:</translation>
    </message>
    <message>
        <source>Security</source>
        <translation>Sicherheit</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>The password is sent unencrypted.</source>
        <translation>Das Passwort wird unverschlüsselt gesendet.</translation>
    </message>
    <message>
        <source>Timer Settings:</source>
        <translation>Intervall:</translation>
    </message>
    <message>
        <source>1 Minute</source>
        <translation>1 Minute</translation>
    </message>
    <message>
        <source>2 Minutes</source>
        <translation>2 Minuten</translation>
    </message>
    <message>
        <source>5 Minutes</source>
        <translation>5 Minuten</translation>
    </message>
    <message>
        <source>10 Minutes</source>
        <translation>10 Minuten</translation>
    </message>
    <message>
        <source>15 Minutes</source>
        <translation>15 Minuten</translation>
    </message>
    <message>
        <source>30 Minutes</source>
        <translation>30 Minuten</translation>
    </message>
    <message>
        <source>60 Minutes</source>
        <translation>60 Minuten</translation>
    </message>
    <message>
        <source>Type of Operation:</source>
        <translation>Betriebsart:</translation>
    </message>
    <message>
        <source>Normal - Display only rejected headers, delete them from server</source>
        <translation>Normal – nur abgewiesene Kopfzeilen zeigen und sie auf dem Server löschen</translation>
    </message>
    <message>
        <source>Read-only - Display all headers, don&apos;t delete any email</source>
        <translation>Nur lesen – alle Kopfzeilen zeigen, keine E-Mail löschen</translation>
    </message>
    <message>
        <source>Trusted Server Certificate (SHA-256):</source>
        <translation>Vertrautes Server-Zertifikat (SHA-256):</translation>
    </message>
    <message>
        <source>Trusted server certificate</source>
        <translation>Vertrautes Server-Zertifikat</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Trust this certificate no more (from OK on)</source>
        <translation>Diesem Zertifikat nicht mehr vertrauen (ab OK)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>None: cleared when you press OK.</source>
        <translation>Keines: wird bei OK entfernt.</translation>
    </message>
    <message>
        <source>Sign-in...</source>
        <translation>Anmeldung...</translation>
    </message>
    <message>
        <source>Sign in with the password, or in the browser with Google, Microsoft or another provider</source>
        <translation>Mit dem Passwort anmelden, oder im Browser bei Google, Microsoft oder einem anderen Anbieter</translation>
    </message>
    <message>
        <source>Welcome to Sealgate. Enter the user id, password and server of your mailbox, and how often to look at it. Read-only is chosen: it only reports what Normal would delete, so you can check your lists before any mail is deleted.</source>
        <translation>Willkommen bei Sealgate. Geben Sie Benutzerkennung, Passwort und Server Ihres Postfachs ein und wie oft es geprüft werden soll. „Nur lesen“ ist gewählt: Es meldet nur, was Normal löschen würde, damit Sie Ihre Listen prüfen können, bevor E-Mails gelöscht werden.</translation>
    </message>
    <message>
        <source>Mailbox:</source>
        <translation>Postfach:</translation>
    </message>
    <message>
        <source>Protocol:</source>
        <translation>Protokoll:</translation>
    </message>
    <message>
        <source>Protocol</source>
        <translation>Protokoll</translation>
    </message>
    <message>
        <source>Folder:</source>
        <translation>Ordner:</translation>
    </message>
    <message>
        <source>IMAP folder filtered</source>
        <translation>Gefilterter IMAP-Ordner</translation>
    </message>
    <message>
        <source>Junk folder:</source>
        <translation>Junk-Ordner:</translation>
    </message>
    <message>
        <source>Junk folder for rejected mail</source>
        <translation>Junk-Ordner für abgewiesene Mail</translation>
    </message>
    <message>
        <source>Empty: the folder the server marks as junk, else Junk (created when missing)</source>
        <translation>Leer: der Ordner, den der Server als Junk markiert, sonst Junk (wird angelegt, wenn er fehlt)</translation>
    </message>
    <message>
        <source>Rejected mail:</source>
        <translation>Abgewiesene Mail:</translation>
    </message>
    <message>
        <source>What Normal mode does with rejected mail</source>
        <translation>Was der Modus Normal mit abgewiesener Mail tut</translation>
    </message>
    <message>
        <source>Move it to the junk folder</source>
        <translation>In den Junk-Ordner verschieben</translation>
    </message>
    <message>
        <source>Delete it (a copy is kept in Deleted Mail)</source>
        <translation>Löschen (eine Kopie bleibt bei den gelöschten Mails)</translation>
    </message>
    <message>
        <source>Port %1 (the default)</source>
        <translation>Port %1 (Standard)</translation>
    </message>
    <message>
        <source>Port %1 is a POP3 port; IMAP uses %2</source>
        <translation>Port %1 ist ein POP3-Port; IMAP nutzt %2</translation>
    </message>
    <message>
        <source>Port %1 is an IMAP port; POP3 uses %2</source>
        <translation>Port %1 ist ein IMAP-Port; POP3 nutzt %2</translation>
    </message>
    <message>
        <source>Port %1, as typed</source>
        <translation>Port %1, wie eingegeben</translation>
    </message>
    <message>
        <source>IMAP Server:</source>
        <translation>IMAP-Server:</translation>
    </message>
</context>
<context>
    <name>WindowTexts</name>
    <message>
        <source>%1, %2 deleted, %3 unconfirmed.</source>
        <translation>%1, %2 gelöscht, %3 unbestätigt.</translation>
    </message>
    <message>
        <source>Last pass at %1: %2, %3 deleted, %4 unconfirmed</source>
        <translation>Letzter Durchgang um %1: %2, %3 gelöscht, %4 unbestätigt</translation>
    </message>
    <message>
        <source>%1, %2 deleted.</source>
        <translation>%1, %2 gelöscht.</translation>
    </message>
    <message>
        <source>Last pass at %1: %2, %3 deleted</source>
        <translation>Letzter Durchgang um %1: %2, %3 gelöscht</translation>
    </message>
    <message>
        <source>Last Filtered at %1</source>
        <translation>Zuletzt gefiltert um %1</translation>
    </message>
    <message>
        <source>%1 %2 of %3</source>
        <translation>%1 %2 von %3</translation>
    </message>
    <message>
        <source>Status of the program</source>
        <translation>Status des Programms</translation>
    </message>
    <message>
        <source>Emails filtered...</source>
        <translation>Gefilterte E-Mails...</translation>
    </message>
    <message>
        <source>Last filtered time...</source>
        <translation>Zuletzt gefiltert...</translation>
    </message>
    <message>
        <source>Current Time is %1</source>
        <translation>Es ist %1</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Read-only</source>
        <translation>Nur lesen</translation>
    </message>
    <message>
        <source>Status...</source>
        <translation>Status...</translation>
    </message>
    <message>
        <source>Auto-Filter Started...</source>
        <translation>Auto-Filter gestartet...</translation>
    </message>
    <message>
        <source>Auto-Filter Stopped...</source>
        <translation>Auto-Filter angehalten...</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Verbunden</translation>
    </message>
    <message>
        <source>Not Connected</source>
        <translation>Nicht verbunden</translation>
    </message>
    <message>
        <source>Filtering...</source>
        <translation>Filtert...</translation>
    </message>
    <message>
        <source>Finished Filtering... Waiting...</source>
        <translation>Filtern beendet... Warte...</translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation>Getrennt</translation>
    </message>
    <message>
        <source>Sealgate User Authentication System</source>
        <translation>Sealgate – System zur Absenderprüfung</translation>
    </message>
    <message numerus="yes">
        <source>%n email(s)</source>
        <translation>
            <numerusform>%n E-Mail</numerusform>
            <numerusform>%n E-Mails</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n minute(s)</source>
        <translation>
            <numerusform>%n Minute</numerusform>
            <numerusform>%n Minuten</numerusform>
        </translation>
    </message>
    <message>
        <source>Sign-in needed</source>
        <translation>Anmeldung erforderlich</translation>
    </message>
    <message>
        <source>Compare the certificate in the box that opened with the one your provider publishes before you trust it.</source>
        <translation>Vergleichen Sie das Zertifikat im geöffneten Fenster mit dem, das Ihr Anbieter veröffentlicht, bevor Sie ihm vertrauen.</translation>
    </message>
    <message>
        <source>The server refused to log in again, so no message was deleted. The next pass tries again; if this repeats, check the password under Tools &gt; User Information.</source>
        <translation>Der Server hat die erneute Anmeldung abgelehnt, daher wurde keine Nachricht gelöscht. Der nächste Durchlauf versucht es wieder; wiederholt sich das, prüfen Sie das Passwort unter Tools &gt; User Information.</translation>
    </message>
    <message>
        <source>Check the user id, password and security under Tools &gt; User Information.</source>
        <translation>Prüfen Sie Benutzerkennung, Passwort und Sicherheit unter Tools &gt; User Information.</translation>
    </message>
    <message>
        <source>Check the server, its port and the security under Tools &gt; User Information, and the network.</source>
        <translation>Prüfen Sie Server, Port und Sicherheit unter Tools &gt; User Information sowie das Netzwerk.</translation>
    </message>
    <message>
        <source>The details are in filter.log (File &gt; Open Filter Log).</source>
        <translation>Die Einzelheiten stehen in filter.log (File &gt; Open Filter Log).</translation>
    </message>
    <message>
        <source>Sealgate: deletions not sent</source>
        <translation>Sealgate: Löschungen nicht gesendet</translation>
    </message>
    <message>
        <source>Sealgate: the filter pass failed</source>
        <translation>Sealgate: Der Filterdurchlauf ist fehlgeschlagen</translation>
    </message>
    <message numerus="yes">
        <source>%n message deleted, copies kept in Deleted Mail</source>
        <translation>
            <numerusform>%n Nachricht gelöscht, Kopie in Deleted Mail aufbewahrt</numerusform>
            <numerusform>%n Nachrichten gelöscht, Kopien in Deleted Mail aufbewahrt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n message deleted</source>
        <translation>
            <numerusform>%n Nachricht gelöscht</numerusform>
            <numerusform>%n Nachrichten gelöscht</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n messages deleted, copies kept in Deleted Mail</source>
        <translation>
            <numerusform>%n Nachricht gelöscht, Kopie in Deleted Mail aufbewahrt</numerusform>
            <numerusform>%n Nachrichten gelöscht, Kopien in Deleted Mail aufbewahrt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n messages deleted</source>
        <translation>
            <numerusform>%n Nachricht gelöscht</numerusform>
            <numerusform>%n Nachrichten gelöscht</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n message rejected</source>
        <translation>
            <numerusform>%n Nachricht abgelehnt</numerusform>
            <numerusform>%n Nachrichten abgelehnt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n messages rejected</source>
        <translation>
            <numerusform>%n Nachricht abgelehnt</numerusform>
            <numerusform>%n Nachrichten abgelehnt</numerusform>
        </translation>
    </message>
    <message>
        <source>The trusted senders and the mailing lists are both empty. In Normal mode every waiting message that carries none of your stamps would be deleted from the server. Switch to Normal all the same?</source>
        <translation>Die vertrauenswürdigen Absender und die Mailinglisten sind beide leer. Im Modus Normal würde jede wartende Nachricht ohne einen Ihrer Stempel vom Server gelöscht. Trotzdem zu Normal wechseln?</translation>
    </message>
    <message>
        <source>There is no filter log yet: %1 is written at the end of each filter pass.</source>
        <translation>Es gibt noch kein Filterprotokoll: %1 wird am Ende jedes Filterlaufs geschrieben.</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1 - %2</source>
        <translation>%1 – %2</translation>
    </message>
    <message>
        <source>Not set up: enter your mail server under Tools &gt; User Information</source>
        <translation>Nicht eingerichtet: Mailserver unter Tools &gt; User Information eingeben</translation>
    </message>
    <message>
        <source>Filter pass failed</source>
        <translation>Filterdurchlauf fehlgeschlagen</translation>
    </message>
    <message>
        <source>Deletions not sent</source>
        <translation>Löschungen nicht gesendet</translation>
    </message>
    <message>
        <source>Connecting to the server...</source>
        <translation>Verbindet mit dem Server...</translation>
    </message>
    <message>
        <source>Keeping copies... %1 of %2</source>
        <translation>Bewahrt Kopien auf... %1 von %2</translation>
    </message>
    <message>
        <source>Deleting... %1 of %2</source>
        <translation>Löscht... %1 von %2</translation>
    </message>
    <message>
        <source>Moving... %1 of %2</source>
        <translation>Verschiebt... %1 von %2</translation>
    </message>
    <message>
        <source>Finishing...</source>
        <translation>Schließt ab...</translation>
    </message>
    <message>
        <source>Every message in %1 is judged, as asked</source>
        <translation>Jede Nachricht in %1 wird beurteilt, wie gewünscht</translation>
    </message>
    <message>
        <source>The server did not say where new mail in %1 begins (no UIDNEXT); nothing was judged</source>
        <translation>Der Server hat nicht mitgeteilt, wo neue Mail in %1 beginnt (kein UIDNEXT); nichts wurde beurteilt</translation>
    </message>
    <message>
        <source>The folder %1 was replaced on the server (its UIDVALIDITY changed); filtering starts over with the mail that arrives from now on</source>
        <translation>Der Ordner %1 wurde auf dem Server ersetzt (seine UIDVALIDITY hat sich geändert); das Filtern beginnt neu mit der Mail, die ab jetzt ankommt</translation>
    </message>
    <message>
        <source>First pass on %1: the mail already there is left alone; mail that arrives from now on is judged</source>
        <translation>Erster Durchgang in %1: Die vorhandene Mail bleibt unberührt; Mail, die ab jetzt ankommt, wird beurteilt</translation>
    </message>
    <message>
        <source>Waiting for new mail (push)</source>
        <translation>Wartet auf neue Mail (Push)</translation>
    </message>
    <message>
        <source>The server announces new mail; a pass follows it</source>
        <translation>Der Server meldet neue Mail; ein Durchgang folgt darauf</translation>
    </message>
    <message numerus="yes">
        <source>Checking for new mail every %n minute(s): the server offers no push (IDLE)</source>
        <translation>
            <numerusform>Sucht alle %n Minute nach neuer Mail: Der Server bietet kein Push (IDLE)</numerusform>
            <numerusform>Sucht alle %n Minuten nach neuer Mail: Der Server bietet kein Push (IDLE)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Checking for new mail every %n minute(s): push stopped (%1)</source>
        <translation>
            <numerusform>Sucht alle %n Minute nach neuer Mail: Push beendet (%1)</numerusform>
            <numerusform>Sucht alle %n Minuten nach neuer Mail: Push beendet (%1)</numerusform>
        </translation>
    </message>
    <message>
        <source>the server gave no reason</source>
        <translation>der Server nannte keinen Grund</translation>
    </message>
    <message>
        <source>This message cannot be brought back from here: the server did not say where in %1 it put it. Look for it there with your mail program.</source>
        <translation>Diese Nachricht lässt sich von hier aus nicht zurückholen: Der Server hat nicht gesagt, wo in %1 er sie abgelegt hat. Suchen Sie sie dort mit Ihrem E-Mail-Programm.</translation>
    </message>
    <message>
        <source>Could not sign in to the server to restore the message: %1. Check the account in User Information and try again.</source>
        <translation>Anmeldung am Server zum Wiederherstellen der Nachricht fehlgeschlagen: %1. Prüfen Sie das Konto unter Benutzerdaten und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>The folder %1 could not be opened: %2. Nothing was changed.</source>
        <translation>Der Ordner %1 ließ sich nicht öffnen: %2. Es wurde nichts geändert.</translation>
    </message>
    <message>
        <source>The folder %1 was replaced on the server since the message was moved (its UIDVALIDITY changed), so the message cannot be found by its number. Nothing was changed; look for it there with your mail program.</source>
        <translation>Der Ordner %1 wurde auf dem Server ersetzt, seit die Nachricht verschoben wurde (seine UIDVALIDITY hat sich geändert), daher ist die Nachricht unter ihrer Nummer nicht zu finden. Es wurde nichts geändert; suchen Sie sie dort mit Ihrem E-Mail-Programm.</translation>
    </message>
    <message>
        <source>Another message than the one moved is in %1 under its number. Nothing was changed.</source>
        <translation>Unter ihrer Nummer liegt in %1 eine andere Nachricht als die verschobene. Es wurde nichts geändert.</translation>
    </message>
    <message>
        <source>The message is no longer in %1: another mail program moved or deleted it. Nothing was changed.</source>
        <translation>Die Nachricht ist nicht mehr in %1: Ein anderes E-Mail-Programm hat sie verschoben oder gelöscht. Es wurde nichts geändert.</translation>
    </message>
    <message>
        <source>The message was copied back into %1, but the server did not remove it from %2: %3. Delete it there with your mail program.</source>
        <translation>Die Nachricht wurde nach %1 zurückkopiert, aber der Server hat sie nicht aus %2 entfernt: %3. Löschen Sie sie dort mit Ihrem E-Mail-Programm.</translation>
    </message>
    <message>
        <source>The connection ended before the server confirmed the move: %1. Look in %2 and %3 with your mail program.</source>
        <translation>Die Verbindung endete, bevor der Server das Verschieben bestätigte: %1. Sehen Sie mit Ihrem E-Mail-Programm in %2 und %3 nach.</translation>
    </message>
    <message>
        <source>The server refused to move the message back to %1: %2. Nothing was changed.</source>
        <translation>Der Server hat das Zurückverschieben der Nachricht nach %1 abgelehnt: %2. Es wurde nichts geändert.</translation>
    </message>
    <message>
        <source>The server did not say which number the message got in %1, so the next pass may judge it again; use Trust Sender to keep mail from this sender.</source>
        <translation>Der Server hat nicht gesagt, welche Nummer die Nachricht in %1 erhielt, daher kann der nächste Durchgang sie erneut beurteilen; wählen Sie „Absender vertrauen“, um Post dieses Absenders zu behalten.</translation>
    </message>
    <message>
        <source>Where filtering stands could not be saved (%1), so the next pass may judge the message again; use Trust Sender to keep mail from this sender.</source>
        <translation>Der Stand der Filterung ließ sich nicht speichern (%1), daher kann der nächste Durchgang die Nachricht erneut beurteilen; wählen Sie „Absender vertrauen“, um Post dieses Absenders zu behalten.</translation>
    </message>
    <message>
        <source>The message could not be restored: %1. Check in %2 with your mail program whether it moved.</source>
        <translation>Die Nachricht ließ sich nicht wiederherstellen: %1. Prüfen Sie mit Ihrem E-Mail-Programm in %2, ob sie verschoben wurde.</translation>
    </message>
    <message>
        <source>These lists could not be saved, so their changes would be lost:</source>
        <translation>Diese Listen konnten nicht gespeichert werden, ihre Änderungen gingen verloren:</translation>
    </message>
    <message>
        <source>Deletions were not made: %1</source>
        <translation>Es wurde nicht gelöscht: %1</translation>
    </message>
</context>
</TS>
