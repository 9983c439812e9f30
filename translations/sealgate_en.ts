<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>BrowserSignIn</name>
    <message numerus="yes">
        <source>The sign-in was not completed within %n minute(s); try again.</source>
        <translation>
            <numerusform>The sign-in was not completed within %n minute; try again.</numerusform>
            <numerusform>The sign-in was not completed within %n minutes; try again.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message numerus="yes">
        <source>The Read-only pass judged the %n message(s) in %1: every one is authorized, so there is nothing to act on.</source>
        <translation>
            <numerusform>The Read-only pass judged the %n message in %1: every one is authorized, so there is nothing to act on.</numerusform>
            <numerusform>The Read-only pass judged the %n messages in %1: every one is authorized, so there is nothing to act on.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The Read-only pass judged the %n message(s) in %1; %2 of them are not authorized (see the report). Nothing is acted on in Read-only mode: choose Normal in User Information, then Judge Old Mail Once again.</source>
        <translation>
            <numerusform>The Read-only pass judged the %n message in %1; %2 of them are not authorized (see the report). Nothing is acted on in Read-only mode: choose Normal in User Information, then Judge Old Mail Once again.</numerusform>
            <numerusform>The Read-only pass judged the %n messages in %1; %2 of them are not authorized (see the report). Nothing is acted on in Read-only mode: choose Normal in User Information, then Judge Old Mail Once again.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The Read-only pass judged the %n message(s) already in %1; %2 of them are not authorized (see the report). Move them to the junk folder now?</source>
        <translation>
            <numerusform>The Read-only pass judged the %n message already in %1; %2 of them are not authorized (see the report). Move them to the junk folder now?</numerusform>
            <numerusform>The Read-only pass judged the %n messages already in %1; %2 of them are not authorized (see the report). Move them to the junk folder now?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The Read-only pass judged the %n message(s) already in %1; %2 of them are not authorized (see the report). Delete them from the server now? A copy of each is kept in Deleted Mail.</source>
        <translation>
            <numerusform>The Read-only pass judged the %n message already in %1; %2 of them are not authorized (see the report). Delete them from the server now? A copy of each is kept in Deleted Mail.</numerusform>
            <numerusform>The Read-only pass judged the %n messages already in %1; %2 of them are not authorized (see the report). Delete them from the server now? A copy of each is kept in Deleted Mail.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RejectedMailWindow</name>
    <message numerus="yes">
        <source>%n kept copy(ies)</source>
        <translation>
            <numerusform>%n kept copy</numerusform>
            <numerusform>%n kept copies</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n found</source>
        <translation>
            <numerusform>, %n found</numerusform>
            <numerusform>, %n found</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n message(s) selected.</source>
        <translation>
            <numerusform>%n message selected.</numerusform>
            <numerusform>%n messages selected.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n sender(s) added to the sender list.</source>
        <translation>
            <numerusform>%n sender added to the sender list.</numerusform>
            <numerusform>%n senders added to the sender list.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n mailing list(s) added.</source>
        <translation>
            <numerusform>%n mailing list added.</numerusform>
            <numerusform>%n mailing lists added.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n message(s) restored.</source>
        <translation>
            <numerusform>%n message restored.</numerusform>
            <numerusform>%n messages restored.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Delete %n kept copy(ies) now? A deleted copy cannot be restored.</source>
        <translation>
            <numerusform>Delete %n kept copy now? A deleted copy cannot be restored.</numerusform>
            <numerusform>Delete %n kept copies now? A deleted copy cannot be restored.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n copy(ies) deleted.</source>
        <translation>
            <numerusform>%n copy deleted.</numerusform>
            <numerusform>%n copies deleted.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>WindowTexts</name>
    <message numerus="yes">
        <source>%n email(s)</source>
        <translation>
            <numerusform>%n email</numerusform>
            <numerusform>%n emails</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n message deleted, copies kept in Deleted Mail</source>
        <translation>
            <numerusform>%n message deleted, copies kept in Deleted Mail</numerusform>
            <numerusform>%n message deleted, copies kept in Deleted Mail</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n message deleted</source>
        <translation>
            <numerusform>%n message deleted</numerusform>
            <numerusform>%n message deleted</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n messages deleted, copies kept in Deleted Mail</source>
        <translation>
            <numerusform>%n messages deleted, copies kept in Deleted Mail</numerusform>
            <numerusform>%n messages deleted, copies kept in Deleted Mail</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n messages deleted</source>
        <translation>
            <numerusform>%n messages deleted</numerusform>
            <numerusform>%n messages deleted</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n message rejected</source>
        <translation>
            <numerusform>%n message rejected</numerusform>
            <numerusform>%n message rejected</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n messages rejected</source>
        <translation>
            <numerusform>%n messages rejected</numerusform>
            <numerusform>%n messages rejected</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Checking for new mail every %n minute(s): the server offers no push (IDLE)</source>
        <translation>
            <numerusform>Checking for new mail every %n minute: the server offers no push (IDLE)</numerusform>
            <numerusform>Checking for new mail every %n minutes: the server offers no push (IDLE)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Checking for new mail every %n minute(s): push stopped (%1)</source>
        <translation>
            <numerusform>Checking for new mail every %n minute: push stopped (%1)</numerusform>
            <numerusform>Checking for new mail every %n minutes: push stopped (%1)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n minute(s)</source>
        <translation>
            <numerusform>%n minute</numerusform>
            <numerusform>%n minutes</numerusform>
        </translation>
    </message>
</context>
</TS>
