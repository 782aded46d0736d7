<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>LogicTexts</name>
    <message>
        <source>gap</source>
        <translation>Lücke</translation>
    </message>
    <message>
        <source>not checked yet</source>
        <translation>noch nicht geprüft</translation>
    </message>
    <message>
        <source>answering</source>
        <translation>antwortet</translation>
    </message>
    <message>
        <source>not answering</source>
        <translation>antwortet nicht</translation>
    </message>
    <message>
        <source>low on disk space</source>
        <translation>wenig Speicherplatz</translation>
    </message>
    <message>
        <source>New Release Notification</source>
        <translation>Benachrichtigung über neue Versionen</translation>
    </message>
    <message>
        <source>Show Message Box on Device Failure</source>
        <translation>Meldung bei Geräteausfall anzeigen</translation>
    </message>
    <message>
        <source>Show Message Box on Low Disk Space</source>
        <translation>Meldung bei wenig Speicherplatz anzeigen</translation>
    </message>
    <message>
        <source>Show Message Box when all Devices are OK</source>
        <translation>Meldung anzeigen, wenn alle Geräte in Ordnung sind</translation>
    </message>
    <message>
        <source>Run File on Device Failure</source>
        <translation>Datei bei Geräteausfall ausführen</translation>
    </message>
    <message>
        <source>Run File on Low Disk Space</source>
        <translation>Datei bei wenig Speicherplatz ausführen</translation>
    </message>
    <message>
        <source>Run File after Device Reboot</source>
        <translation>Datei nach Geräteneustart ausführen</translation>
    </message>
    <message>
        <source>Print on Device Failure</source>
        <translation>Bei Geräteausfall drucken</translation>
    </message>
    <message>
        <source>Print on Low Disk Space</source>
        <translation>Bei wenig Speicherplatz drucken</translation>
    </message>
    <message>
        <source>Print After Device Reboot</source>
        <translation>Nach Geräteneustart drucken</translation>
    </message>
    <message>
        <source>Send E-Mail Notification on Failure</source>
        <translation>E-Mail-Benachrichtigung bei Ausfall senden</translation>
    </message>
    <message>
        <source>Send E-Mail Notification on Low Disk Space</source>
        <translation>E-Mail-Benachrichtigung bei wenig Speicherplatz senden</translation>
    </message>
    <message>
        <source>Send E-Mail After Device Reboot</source>
        <translation>E-Mail nach Geräteneustart senden</translation>
    </message>
    <message>
        <source>Send SMS Notification on Low Disk Space</source>
        <translation>SMS-Benachrichtigung bei wenig Speicherplatz senden</translation>
    </message>
    <message>
        <source>Send SMS Notification on Failure</source>
        <translation>SMS-Benachrichtigung bei Ausfall senden</translation>
    </message>
    <message>
        <source>Off-Line Message:</source>
        <translation>Offline-Meldung:</translation>
    </message>
    <message>
        <source>Disk Message:</source>
        <translation>Speicher-Meldung:</translation>
    </message>
    <message>
        <source>On-Line Message:</source>
        <translation>Online-Meldung:</translation>
    </message>
    <message>
        <source>File:</source>
        <translation>Datei:</translation>
    </message>
    <message>
        <source>Parameter:</source>
        <translation>Parameter:</translation>
    </message>
    <message>
        <source>Failure:</source>
        <translation>Ausfall:</translation>
    </message>
    <message>
        <source>Low Space:</source>
        <translation>Wenig Speicher:</translation>
    </message>
    <message>
        <source>Address(s):</source>
        <translation>Adresse(n):</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Benutzername:</translation>
    </message>
    <message>
        <source>Tel Numbers(s):</source>
        <translation>Telefonnummer(n):</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Message Notification</source>
        <translation>Meldungen</translation>
    </message>
    <message>
        <source>Run File</source>
        <translation>Datei ausführen</translation>
    </message>
    <message>
        <source>Audio Alert</source>
        <translation>Tonalarm</translation>
    </message>
    <message>
        <source>Print Report</source>
        <translation>Bericht drucken</translation>
    </message>
    <message>
        <source>E-Mail</source>
        <translation>E-Mail</translation>
    </message>
    <message>
        <source>SMS</source>
        <translation>SMS</translation>
    </message>
    <message>
        <source>Skins</source>
        <translation>Designs</translation>
    </message>
    <message>
        <source>No Audio Alert</source>
        <translation>Kein Tonalarm</translation>
    </message>
    <message>
        <source>Play Alert Once</source>
        <translation>Alarm einmal abspielen</translation>
    </message>
    <message>
        <source>Play Alert Every Minute</source>
        <translation>Alarm jede Minute abspielen</translation>
    </message>
    <message>
        <source>Constant Audio Alert</source>
        <translation>Dauerhafter Tonalarm</translation>
    </message>
</context>
<context>
    <name>TileAccessible</name>
    <message>
        <source>%1: %2</source>
        <extracomment>A tile&apos;s spoken name: the device, then what its tile shows.</extracomment>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>tally::EventLogWindow</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Event Log</source>
        <translation>Ereignisprotokoll</translation>
    </message>
</context>
<context>
    <name>tally::MainWindow</name>
    <message>
        <source>Reset Tally Lamp v2.11</source>
        <translation>Tally Lamp v2.11 zurücksetzen</translation>
    </message>
    <message>
        <source>Check Now</source>
        <translation>Jetzt prüfen</translation>
    </message>
    <message>
        <source>Edit Devices...</source>
        <translation>Geräte bearbeiten...</translation>
    </message>
    <message>
        <source>Reboot Devices...</source>
        <translation>Geräte neu starten...</translation>
    </message>
    <message>
        <source>Print Current Device Status</source>
        <translation>Aktuellen Gerätestatus drucken</translation>
    </message>
    <message>
        <source>SideBar</source>
        <translation>Leiste</translation>
    </message>
    <message>
        <source>Lock SideBar</source>
        <translation>Leiste sperren</translation>
    </message>
    <message>
        <source>Horizontal SideBar</source>
        <translation>Waagerechte Leiste</translation>
    </message>
    <message>
        <source>Vertical SideBar</source>
        <translation>Senkrechte Leiste</translation>
    </message>
    <message>
        <source>Suspend Alarms</source>
        <translation>Alarme aussetzen</translation>
    </message>
    <message>
        <source>Settings...</source>
        <translation>Einstellungen...</translation>
    </message>
    <message>
        <source>Save Settings</source>
        <translation>Einstellungen speichern</translation>
    </message>
    <message>
        <source>View Log...</source>
        <translation>Protokoll anzeigen...</translation>
    </message>
    <message>
        <source>Help...</source>
        <translation>Hilfe...</translation>
    </message>
    <message>
        <source>On-Line Help...</source>
        <translation>Online-Hilfe...</translation>
    </message>
    <message>
        <source>About...</source>
        <translation>Über...</translation>
    </message>
    <message>
        <source>Version History...</source>
        <translation>Versionsgeschichte...</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
</context>
<context>
    <name>tally::SettingsDialog</name>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Ping Interval</source>
        <translation>Ping-Intervall</translation>
    </message>
    <message>
        <source>Threshold</source>
        <translation>Schwelle</translation>
    </message>
    <message>
        <source>Use ; to send to multiple recipients</source>
        <translation>Mehrere Empfänger mit ; trennen</translation>
    </message>
    <message>
        <source>Test</source>
        <translation>Testen</translation>
    </message>
    <message>
        <source>or Signup</source>
        <translation>oder registrieren</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Passwort:</translation>
    </message>
    <message>
        <source>Consecutive failures before sending SMS:</source>
        <translation>Aufeinanderfolgende Ausfälle vor dem SMS-Versand:</translation>
    </message>
    <message>
        <source>Example Tel: +44xxx xxxxxx
Use ; to send to multiple recipients</source>
        <translation>Beispiel Tel.: +49xxx xxxxxx
Mehrere Empfänger mit ; trennen</translation>
    </message>
    <message>
        <source> Skin Browser </source>
        <translation> Designauswahl </translation>
    </message>
    <message>
        <source>Preview </source>
        <translation>Vorschau </translation>
    </message>
    <message>
        <source>Download More</source>
        <translation>Weitere herunterladen</translation>
    </message>
    <message>
        <source>%1 seconds</source>
        <translation>%1 Sekunden</translation>
    </message>
    <message>
        <source>1 ping</source>
        <translation>1 Ping</translation>
    </message>
    <message>
        <source>%1 pings</source>
        <translation>%1 Pings</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Set &amp;Defaults</source>
        <translation>&amp;Standardwerte</translation>
    </message>
</context>
<context>
    <name>tally::ToolbarWindow</name>
    <message>
        <source>Devices</source>
        <translation>Geräte</translation>
    </message>
</context>
</TS>
