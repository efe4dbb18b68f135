// The program's windows: see the headers beside this file.
