#pragma once

#include <exception>
#include <string>

// The program's error family. Every error the program raises itself belongs to it; the
// application object shows one in the error box and goes on. The message is UTF-8 text.
class Exception : public std::exception
{
public:
    explicit Exception(std::string message)
        : m_message(std::move(message))
    {
    }
    const char *what() const noexcept override { return m_message.c_str(); }
    const std::string &Message() const noexcept { return m_message; }

private:
    std::string m_message;
};

// A write to the settings file failed, or was refused.
class EIniFileException : public Exception
{
public:
    using Exception::Exception;
};

// A text is not a colour name nor an integer.
class EConvertError : public Exception
{
public:
    using Exception::Exception;
};

// The system has no timer left for us.
class EOutOfResources : public Exception
{
public:
    using Exception::Exception;
};
