{ Pascal Script shim of the report generator: a shared library with a plain C
  interface (see tlpascalscript.h) around the packaged Pascal Script engine.

  - Scripts see the engine's default built-ins and the four host routines,
    nothing else: the "uses" handler knows only the unit SYSTEM.
  - No Pascal exception leaves an exported function.
  - Floating-point exceptions are masked while the engine runs; the caller's
    MXCSR and x87 control word are restored after every call.
  - While the engine runs, SIGFPE goes to the runtime's own handler, so an
    integer division by zero becomes the engine's run-time error instead of
    ending the process; the caller's handler is restored afterwards.
  - A run is bounded by an instruction budget, a wall-clock limit, a value
    stack limit (call depth) and a heap limit. }
library tlpascalscript;

{$MODE DELPHI}{$H+}

uses
  SysUtils, BaseUnix, uPSUtils, uPSCompiler, uPSRuntime;

const
  TLPS_OK = 0;
  TLPS_COMPILE_FAILED = 1;
  TLPS_LOAD_FAILED = 2;
  TLPS_RUN_FAILED = 3;
  { Heap kept beyond the memory limit so that a run that hit it can unwind. }
  UNWIND_RESERVE = 64 * 1024 * 1024;

type
  TSink = procedure(Ctx: Pointer; Data: PAnsiChar; Len: SizeUInt); cdecl;
  TUsesFn = function(Ctx: Pointer; Compiler: Pointer; Name: PAnsiChar; Len: SizeUInt): Integer; cdecl;
  TWriteFn = function(Ctx: Pointer; Data: PAnsiChar; Len: SizeUInt; NewLine: Integer): Integer; cdecl;
  TGetTagFn = function(Ctx: Pointer; Name: PAnsiChar; Len: SizeUInt; var Value: PAnsiChar;
    var ValueLen: SizeUInt): Integer; cdecl;
  TAddTagFn = procedure(Ctx: Pointer; Tag: PAnsiChar; TagLen: SizeUInt; Value: PAnsiChar;
    ValueLen: SizeUInt); cdecl;

  PHost = ^THost;
  THost = record
    Ctx: Pointer;
    WriteText: TWriteFn;
    GetTag: TGetTagFn;
    AddTag: TAddTagFn;
    LimitText: PAnsiChar;
  end;

  PLimits = ^TLimits;
  TLimits = record
    MaxSteps, MaxMillis, MaxStack, MaxMemory: Int64;
  end;

  PFormat = ^TFormat;
  TFormat = record
    DecimalSeparator, ThousandSeparator, DateSeparator, TimeSeparator: AnsiChar;
    ShortDateFormat, LongDateFormat, ShortTimeFormat, LongTimeFormat: PAnsiChar;
  end;

  { Gives the run-line hook the engine's value stack and code position. }
  TLimitedExec = class(TPSExec)
  public
    function StackCount: Longint;
    function Position: Cardinal;
  end;

  TEngineState = record
    MXCSR: DWord;
    X87CW: Word;
    OldFpe: SigActionRec;
  end;

procedure FpcSignalHandler(Sig: Longint; Info: PSigInfo; Context: PSigContext); cdecl;
  external name '_FPC_DEFAULTSIGHANDLER';

var
  Host: THost;
  Limits: TLimits;
  CurrentExec: TLimitedExec;
  Steps: Int64;
  Deadline: QWord;
  StopReason: AnsiString;
  StopRequested: Boolean;
  UsesFn: TUsesFn;
  UsesCtx: Pointer;

  { Heap accounting: bytes held through this library's memory manager. }
  BaseMM: TMemoryManager;
  HeapUsed: Int64;
  HeapBase: Int64;
  HeapCap: Int64;      { 0: no cap }
  HeapOver: Boolean;

function TLimitedExec.StackCount: Longint;
begin
  Result := FStack.Count;
end;

function TLimitedExec.Position: Cardinal;
begin
  Result := FCurrentPosition;
end;

{ ---- memory limit ---- }

procedure CheckHeap(Size: PtrUInt);
begin
  if (HeapCap > 0) and (HeapUsed - HeapBase + Int64(Size) > HeapCap) then
  begin
    if not HeapOver then
    begin
      HeapOver := True;
      HeapCap := HeapCap + UNWIND_RESERVE;
    end;
    raise EOutOfMemory.Create('Out of memory');
  end;
end;

function CountedGetMem(Size: PtrUInt): Pointer;
begin
  CheckHeap(Size);
  Result := BaseMM.GetMem(Size);
  if Result <> nil then
    Inc(HeapUsed, BaseMM.MemSize(Result));
end;

function CountedAllocMem(Size: PtrUInt): Pointer;
begin
  CheckHeap(Size);
  Result := BaseMM.AllocMem(Size);
  if Result <> nil then
    Inc(HeapUsed, BaseMM.MemSize(Result));
end;

function CountedFreeMem(P: Pointer): PtrUInt;
begin
  if P <> nil then
    Dec(HeapUsed, BaseMM.MemSize(P));
  Result := BaseMM.FreeMem(P);
end;

function CountedFreeMemSize(P: Pointer; Size: PtrUInt): PtrUInt;
begin
  if P <> nil then
    Dec(HeapUsed, BaseMM.MemSize(P));
  Result := BaseMM.FreeMemSize(P, Size);
end;

function CountedReAllocMem(var P: Pointer; Size: PtrUInt): Pointer;
var
  OldSize: Int64;
begin
  OldSize := 0;
  if P <> nil then
    OldSize := BaseMM.MemSize(P);
  if Int64(Size) > OldSize then
    CheckHeap(Size - OldSize);
  Result := BaseMM.ReAllocMem(P, Size);
  Dec(HeapUsed, OldSize);
  if P <> nil then
    Inc(HeapUsed, BaseMM.MemSize(P));
end;

procedure InstallCountingHeap;
var
  MM: TMemoryManager;
begin
  GetMemoryManager(BaseMM);
  MM := BaseMM;
  MM.GetMem := CountedGetMem;
  MM.AllocMem := CountedAllocMem;
  MM.FreeMem := CountedFreeMem;
  MM.FreeMemSize := CountedFreeMemSize;
  MM.ReAllocMem := CountedReAllocMem;
  SetMemoryManager(MM);
end;

{ ---- entering and leaving the engine ---- }

procedure EnterEngine(var State: TEngineState);
var
  Act: SigActionRec;
begin
  State.MXCSR := GetMXCSR;
  State.X87CW := Get8087CW;
  SetMXCSR(State.MXCSR or $1F80);
  Set8087CW(State.X87CW or $3F);
  FillChar(Act, SizeOf(Act), 0);
  Act.sa_handler := SigActionHandler(@FpcSignalHandler);
  Act.sa_flags := SA_SIGINFO;
  FpSigEmptySet(Act.sa_mask);
  FpSigAction(SIGFPE, @Act, @State.OldFpe);
end;

procedure LeaveEngine(const State: TEngineState);
begin
  FpSigAction(SIGFPE, @State.OldFpe, nil);
  asm
    fnclex
  end;
  Set8087CW(State.X87CW);
  SetMXCSR(State.MXCSR);
end;

procedure Send(Sink: TSink; Ctx: Pointer; const S: AnsiString);
begin
  if Assigned(Sink) then
    Sink(Ctx, PAnsiChar(S), Length(S));
end;

{ ---- host routines: the runtime side of the script's four routines ---- }

procedure RequestStop(const Reason: AnsiString);
begin
  if StopReason = '' then
    StopReason := Reason;
  if CurrentExec <> nil then
    CurrentExec.Stop;
end;

procedure WriteOut(const S: AnsiString; NewLine: Integer);
begin
  if Host.WriteText(Host.Ctx, PAnsiChar(S), Length(S), NewLine) <> 0 then
    RequestStop(AnsiString(Host.LimitText));
end;

procedure TLWrite(const S: AnsiString);
begin
  WriteOut(S, 0);
end;

procedure TLWriteln(const S: AnsiString);
begin
  WriteOut(S, 1);
end;

procedure TLAddTagResult(const ATag, AResult: AnsiString);
begin
  Host.AddTag(Host.Ctx, PAnsiChar(ATag), Length(ATag), PAnsiChar(AResult), Length(AResult));
end;

{ Stack-level: the argument is the second entry from the top, the result the top. }
function TLGetTagResult(Caller: TPSExec; P: TPSExternalProcRec; Global, Stack: TPSStack): Boolean;
var
  Name, Value: tbtString;
  Data: PAnsiChar;
  Len: SizeUInt;
begin
  Result := False;
  if Global = nil then
    Exit;
  Name := Stack.GetAnsiString(-2);
  Value := '';
  Data := nil;
  Len := 0;
  if (Host.GetTag(Host.Ctx, PAnsiChar(Name), Length(Name), Data, Len) <> 0) and (Data <> nil) then
    SetString(Value, Data, Len);
  Stack.SetAnsiString(-1, Value);
  Result := True;
end;

{ The engine asks for SYSTEM at the start of every compilation and for every
  unit a uses clause names; the caller decides and declares the routines. }
function CompilerOnUses(Sender: TPSPascalCompiler; const Name: tbtString): Boolean;
begin
  Result := Assigned(UsesFn) and (UsesFn(UsesCtx, Pointer(Sender), PAnsiChar(Name), Length(Name)) <> 0);
  if not Result then
    { Without this the engine fails the compilation without saying why. }
    Sender.MakeError('', ecUnknownIdentifier, Name);
end;

{ ---- limits ---- }

function Millis: QWord;
begin
  Result := GetTickCount64;
end;

function TimeLimitText(Ms: Int64): AnsiString;
begin
  if Ms mod 1000 = 0 then
    Result := Format('time limit of %d s exceeded', [Ms div 1000])
  else
    Result := Format('time limit of %d ms exceeded', [Ms]);
end;

function MemoryLimitText: AnsiString;
begin
  Result := Format('memory limit of %d bytes exceeded', [Limits.MaxMemory]);
end;

procedure RunLineHook(Sender: TPSExec);
begin
  Inc(Steps);
  if StopReason <> '' then
    Sender.Stop
  else if StopRequested then
    RequestStop('script stopped')
  else if (Limits.MaxSteps > 0) and (Steps > Limits.MaxSteps) then
    RequestStop(Format('statement limit of %d exceeded', [Limits.MaxSteps]))
  else if HeapOver then
    RequestStop(MemoryLimitText)
  else if (Limits.MaxStack > 0) and (TLimitedExec(Sender).StackCount > Limits.MaxStack) then
    RequestStop(Format('call depth limit of %d stack entries exceeded', [Limits.MaxStack]))
  else if (Limits.MaxMillis > 0) and (Steps and 1023 = 0) and (Millis > Deadline) then
    RequestStop(TimeLimitText(Limits.MaxMillis));
end;

procedure StartLimits;
begin
  Steps := 0;
  StopReason := '';
  StopRequested := False;
  Deadline := Millis + QWord(Limits.MaxMillis);
  HeapOver := False;
  HeapBase := HeapUsed;
  if Limits.MaxMemory > 0 then
    HeapCap := Limits.MaxMemory
  else
    HeapCap := 0;
end;

procedure EndLimits;
begin
  HeapCap := 0;
end;

procedure ApplyFormat(F: PFormat);
begin
  if F = nil then
    Exit;
  if F^.DecimalSeparator <> #0 then
    DefaultFormatSettings.DecimalSeparator := F^.DecimalSeparator;
  DefaultFormatSettings.ThousandSeparator := F^.ThousandSeparator;
  if F^.DateSeparator <> #0 then
    DefaultFormatSettings.DateSeparator := F^.DateSeparator;
  if F^.TimeSeparator <> #0 then
    DefaultFormatSettings.TimeSeparator := F^.TimeSeparator;
  if F^.ShortDateFormat <> nil then
    DefaultFormatSettings.ShortDateFormat := F^.ShortDateFormat;
  if F^.LongDateFormat <> nil then
    DefaultFormatSettings.LongDateFormat := F^.LongDateFormat;
  if F^.ShortTimeFormat <> nil then
    DefaultFormatSettings.ShortTimeFormat := F^.ShortTimeFormat;
  if F^.LongTimeFormat <> nil then
    DefaultFormatSettings.LongTimeFormat := F^.LongTimeFormat;
end;

{ ---- exports ---- }

function tlps_declare(Compiler: Pointer; Declaration: PAnsiChar; StackLevel: Integer): Integer; cdecl;
begin
  Result := 0;
  try
    if StackLevel <> 0 then
      TPSPascalCompiler(Compiler).AddFunction(tbtString(Declaration))
    else
      TPSPascalCompiler(Compiler).AddDelphiFunction(tbtString(Declaration));
    Result := 1;
  except
    Result := 0;
  end;
end;

function tlps_compile(Source: PAnsiChar; Len: SizeUInt; AUses: TUsesFn; Messages, Code: TSink;
  Ctx: Pointer): Integer; cdecl;
var
  State: TEngineState;
  Comp: TPSPascalCompiler;
  Src, Output: tbtString;
  I: Integer;
begin
  Result := TLPS_COMPILE_FAILED;
  EnterEngine(State);
  try
    try
      SetString(Src, Source, Len);
      UsesFn := AUses;
      UsesCtx := Ctx;
      Comp := TPSPascalCompiler.Create;
      try
        Comp.OnUses := CompilerOnUses;
        Output := '';
        if Comp.Compile(Src) and Comp.GetOutput(Output) then
        begin
          Send(Code, Ctx, Output);
          Result := TLPS_OK;
        end
        else
          for I := 0 to Comp.MsgCount - 1 do
            Send(Messages, Ctx, Comp.Msg[I].MessageToString);
      finally
        Comp.Free;
        UsesFn := nil;
      end;
    except
      on E: Exception do
      begin
        Result := TLPS_COMPILE_FAILED;
        Send(Messages, Ctx, AnsiString(E.Message));
      end;
    end;
  finally
    LeaveEngine(State);
  end;
end;

function RunLoaded(Exec: TLimitedExec; var Text: AnsiString; var Position: Cardinal): Integer;
var
  Ok: Boolean;
begin
  StartLimits;
  CurrentExec := Exec;
  try
    Ok := Exec.RunScript;
  finally
    CurrentExec := nil;
    EndLimits;
  end;
  if (StopReason = '') and HeapOver then
  begin
    { The engine may have turned the failed allocation into its exception. }
    StopReason := MemoryLimitText;
    if Exec.ExceptionCode <> erNoError then
      Position := Exec.ExceptionPos
    else
      Position := Exec.Position;
    Text := StopReason;
    Result := TLPS_RUN_FAILED;
  end
  else if StopReason <> '' then
  begin
    Text := StopReason;
    Position := Exec.Position;
    Result := TLPS_RUN_FAILED;
  end
  else if Ok and (Exec.ExceptionCode = erNoError) then
    Result := TLPS_OK
  else
  begin
    Text := PSErrorToString(Exec.ExceptionCode, Exec.ExceptionString);
    Position := Exec.ExceptionPos;
    Result := TLPS_RUN_FAILED;
  end;
end;

function tlps_run(Code: PAnsiChar; Len: SizeUInt; AHost: PHost; ALimits: PLimits; AFormat: PFormat;
  Error: TSink; Ctx: Pointer; APosition: PCardinal): Integer; cdecl;
var
  State: TEngineState;
  Exec: TLimitedExec;
  Data, Text: AnsiString;
  Position: Cardinal;
begin
  Result := TLPS_RUN_FAILED;
  Text := '';
  Position := 0;
  EnterEngine(State);
  try
    try
      Host := AHost^;
      Limits := ALimits^;
      ApplyFormat(AFormat);
      SetString(Data, Code, Len);
      Exec := TLimitedExec.Create;
      try
        Exec.RegisterDelphiFunction(@TLWrite, 'TLWRITE', cdRegister);
        Exec.RegisterDelphiFunction(@TLWriteln, 'TLWRITELN', cdRegister);
        Exec.RegisterFunctionName('TLGETTAGRESULT', TLGetTagResult, nil, nil);
        Exec.RegisterDelphiFunction(@TLAddTagResult, 'TLADDTAGRESULT', cdRegister);
        Exec.OnRunLine := RunLineHook;
        if Exec.LoadData(Data) then
          Result := RunLoaded(Exec, Text, Position)
        else
          Result := TLPS_LOAD_FAILED;
      finally
        Exec.Free;
      end;
    except
      on E: Exception do
      begin
        Result := TLPS_RUN_FAILED;
        if StopReason <> '' then
          Text := StopReason
        else if HeapOver then
          Text := MemoryLimitText
        else
          Text := AnsiString(E.Message);
      end;
    end;
  finally
    EndLimits;
    LeaveEngine(State);
  end;
  if Result = TLPS_RUN_FAILED then
  begin
    Send(Error, Ctx, Text);
    if APosition <> nil then
      APosition^ := Position;
  end;
end;

procedure tlps_stop; cdecl;
begin
  StopRequested := True;
end;

exports
  tlps_declare,
  tlps_compile,
  tlps_run,
  tlps_stop;

begin
  { Keep the runtime's own FPU resets from unmasking exceptions. }
  Default8087CW := Default8087CW or $3F;
  DefaultMXCSR := DefaultMXCSR or $1F80;
  InstallCountingHeap;
end.
