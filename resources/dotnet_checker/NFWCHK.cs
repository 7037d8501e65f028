// NFWCHK: the installer's .NET Framework check. The installer writes this
// program and NFWCHK.exe.config beside it into its save folder, runs it hidden
// and reads only the exit code: 0 means a usable .NET Framework is present.
// Reaching Main is most of the check: without a runtime that the configuration
// file allows, the .NET shim cannot start the program at all and the process
// ends with a code other than 0.
using System;

internal static class NetFrameworkCheck
{
    private static int Main()
    {
        try
        {
            // The runtime answers through its own base library.
            return Environment.Version.Major >= 2 ? 0 : 1;
        }
        catch (Exception)
        {
            return 1;
        }
    }
}
