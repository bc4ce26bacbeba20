// SPDX-License-Identifier: GPL-3.0-or-later
// The screen saver's modes are not built yet: every mode ends at once.
int main()
{
    return 0;
}
