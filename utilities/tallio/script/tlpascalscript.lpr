{ Pascal Script shim of the report generator: a shared library with a plain C
  interface (see tlpascalscript.h) around the packaged Pascal Script engine.

  - Scripts see the engine's default built-ins and the routines the caller
    declares through its "uses" callback (tlps_declare); a unit the caller
    does not know fails the compilation.  No import of libraries, classes,
    files or processes is registered.
  - StrToFloat and FloatToStr follow the run's decimal separator.
  - No Pascal exception leaves an exported function.
  - Floating-point exceptions are masked while the engine runs; the caller's
    MXCSR and x87 control word are restored after every call.
  - While the engine runs, SIGFPE goes to the runtime's own handler, so an
    integer division by zero becomes the engine's run-time error instead of
    ending the process; the caller's handler is restored afterwards.
  - A run is bounded by an instruction budget, a wall-clock limit, a value
    stack limit (call depth) and a heap limit; loading its globals is
    bounded by the heap limit too, and so is a compilation by the heap limit
    that tlps_compile_limits sets.
  - Large blocks freed are kept for the next block of about their size, so
    that the value stacks each run reserves are mapped once per process. }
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
  { Value stack room beyond the stack limit (one instruction's pushes), and
    the room of the temporaries' stack. }
  STACK_MARGIN = 1024 * 1024;
  TEMP_STACK_RESERVE = 1024 * 1024;
  MAX_STACK_RESERVE = 1024 * 1024 * 1024;
  { Blocks above this size grow geometrically. }
  GROWTH_THRESHOLD = 4096;
  { Freed blocks of at least this size are kept for reuse, up to KEPT_BLOCKS
    of them; a kept block serves a request of at least half its size. }
  KEPT_BLOCK_SIZE = 256 * 1024;
  KEPT_BLOCKS = 3;
  KEPT_BLOCK_MAX = 16 * 1024 * 1024;

type
  TSink = procedure(Ctx: Pointer; Data: PAnsiChar; Len: SizeUInt); cdecl;
  TUsesFn = function(Ctx: Pointer; Compiler: Pointer; Name: PAnsiChar; Len: SizeUInt): Integer; cdecl;
  TWriteFn = function(Ctx: Pointer; Data: PAnsiChar; Len: SizeUInt; NewLine: Integer): Integer; cdecl;
  TGetTagFn = function(Ctx: Pointer; Name: PAnsiChar; Len: SizeUInt; var Value: PAnsiChar;
    var ValueLen: SizeUInt): Integer; cdecl;
  TAddTagFn = function(Ctx: Pointer; Tag: PAnsiChar; TagLen: SizeUInt; Value: PAnsiChar;
    ValueLen: SizeUInt): Integer; cdecl;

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
    MaxSteps, MaxMillis, MaxStack, MaxMemory, ElapsedMillis: Int64;
  end;

  PFormat = ^TFormat;
  TFormat = record
    DecimalSeparator, ThousandSeparator, DateSeparator, TimeSeparator: AnsiChar;
    ShortDateFormat, LongDateFormat, ShortTimeFormat, LongTimeFormat: PAnsiChar;
  end;

  { Gives the run-line hook the engine's value stack and code position. }
  TLimitedExec = class(TPSExec)
  public
    function StackBytes: Longint;
    function Position: Cardinal;
    procedure ReserveStacks(StackBytes: Int64);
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
  CompileLimits: TLimits;
  KeptBlocks: array[0..KEPT_BLOCKS - 1] of Pointer;

function TLimitedExec.StackBytes: Longint;
begin
  Result := FStack.Length;
end;

{ The engine's value stacks move when they grow, while the engine may hold
  pointers into them (the result of a function called within an expression):
  a deep recursion would write through stale pointers.  Reserving the whole
  allowed size before the run keeps the stacks where they are. }
procedure TLimitedExec.ReserveStacks(StackBytes: Int64);
begin
  if StackBytes > MAX_STACK_RESERVE then
    StackBytes := MAX_STACK_RESERVE;
  if StackBytes > FStack.Capacity then
    FStack.Capacity := StackBytes;
  if TEMP_STACK_RESERVE > FTempVars.Capacity then
    FTempVars.Capacity := TEMP_STACK_RESERVE;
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

function Counted(P: Pointer): Pointer;
begin
  if P <> nil then
    Inc(HeapUsed, BaseMM.MemSize(P));
  Result := P;
end;

procedure Uncount(P: Pointer);
begin
  if P <> nil then
    Dec(HeapUsed, BaseMM.MemSize(P));
end;

{ A kept block of Size to twice Size bytes, taken out of the kept ones; nil
  when there is none. }
function TakeKeptBlock(Size: PtrUInt): Pointer;
var
  I: Integer;
  Held: PtrUInt;
begin
  Result := nil;
  if Size < KEPT_BLOCK_SIZE div 2 then
    Exit;
  for I := 0 to KEPT_BLOCKS - 1 do
    if KeptBlocks[I] <> nil then
    begin
      Held := BaseMM.MemSize(KeptBlocks[I]);
      if (Held >= Size) and (Held div 2 <= Size) then
      begin
        Result := KeptBlocks[I];
        KeptBlocks[I] := nil;
        Exit;
      end;
    end;
end;

{ Keeps a large block for reuse; false when it is small or no place is free. }
function KeepBlock(P: Pointer): Boolean;
var
  I: Integer;
begin
  Result := False;
  if (P = nil) or (BaseMM.MemSize(P) < KEPT_BLOCK_SIZE) or
     (BaseMM.MemSize(P) > KEPT_BLOCK_MAX) then
    Exit;
  for I := 0 to KEPT_BLOCKS - 1 do
    if KeptBlocks[I] = nil then
    begin
      KeptBlocks[I] := P;
      Exit(True);
    end;
end;

function CountedGetMem(Size: PtrUInt): Pointer;
begin
  CheckHeap(Size);
  Result := TakeKeptBlock(Size);
  if Result = nil then
    Result := BaseMM.GetMem(Size);
  Result := Counted(Result);
end;

function CountedAllocMem(Size: PtrUInt): Pointer;
begin
  CheckHeap(Size);
  Result := TakeKeptBlock(Size);
  if Result <> nil then
    FillChar(Result^, BaseMM.MemSize(Result), 0)
  else
    Result := BaseMM.AllocMem(Size);
  Result := Counted(Result);
end;

function CountedFreeMem(P: Pointer): PtrUInt;
begin
  Uncount(P);
  if KeepBlock(P) then
    Result := 0
  else
    Result := BaseMM.FreeMem(P);
end;

function CountedFreeMemSize(P: Pointer; Size: PtrUInt): PtrUInt;
begin
  Uncount(P);
  if KeepBlock(P) then
    Result := 0
  else
    Result := BaseMM.FreeMemSize(P, Size);
end;

{ A growing block gets half its size again as room, so that the engine's
  lists and stacks, which grow by small fixed steps, are not copied on every
  step (deep recursion was quadratic). }
function CountedReAllocMem(var P: Pointer; Size: PtrUInt): Pointer;
var
  OldSize: Int64;
begin
  if P = nil then
  begin
    if Size = 0 then
      Exit(nil);
    P := CountedGetMem(Size);
    Exit(P);
  end;
  if Size = 0 then
  begin
    CountedFreeMem(P);
    P := nil;
    Exit(nil);
  end;
  OldSize := BaseMM.MemSize(P);
  if (P <> nil) and (Int64(Size) <= OldSize) and (Int64(Size) > OldSize div 2) then
    Exit(P);
  if (P <> nil) and (Int64(Size) > OldSize) and (Size > GROWTH_THRESHOLD) and
     (Int64(Size) < OldSize + OldSize div 2) then
    Size := OldSize + OldSize div 2;
  if Int64(Size) > OldSize then
    CheckHeap(Size - OldSize);
  Result := BaseMM.ReAllocMem(P, Size);
  Dec(HeapUsed, OldSize);
  Counted(P);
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
  if Host.AddTag(Host.Ctx, PAnsiChar(ATag), Length(ATag), PAnsiChar(AResult), Length(AResult)) <> 0 then
    RequestStop(AnsiString(Host.LimitText));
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

{ The engine's own StrToFloat and FloatToStr always use '.'; these take the
  run's decimal separator, so that scripts read back the numbers of the tags,
  which are written in the regional form.  FloatToStr keeps the engine's
  form (twelve decimals). }
function RegionalStrToFloat(Caller: TPSExec; P: TPSExternalProcRec; Global, Stack: TPSStack): Boolean;
begin
  Stack.SetReal(-1, SysUtils.StrToFloat(string(Stack.GetAnsiString(-2)), DefaultFormatSettings));
  Result := True;
end;

function RegionalFloatToStr(Caller: TPSExec; P: TPSExternalProcRec; Global, Stack: TPSStack): Boolean;
var
  S: AnsiString;
begin
  Str(Stack.GetReal(-2): 0: 12, S);
  if DefaultFormatSettings.DecimalSeparator <> '.' then
    S := StringReplace(S, '.', DefaultFormatSettings.DecimalSeparator, []);
  Stack.SetAnsiString(-1, S);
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
  else if (Limits.MaxStack > 0) and (TLimitedExec(Sender).StackBytes > Limits.MaxStack) then
    RequestStop(Format('call depth limit of %d stack bytes exceeded', [Limits.MaxStack]))
  else if (Limits.MaxMillis > 0) and (Steps and 1023 = 0) and (Millis > Deadline) then
    RequestStop(TimeLimitText(Limits.MaxMillis));
end;

procedure StartLimits;
begin
  Steps := 0;
  StopReason := '';
  StopRequested := False;
  { The run's clock starts where the caller's time before it ended. }
  Deadline := Millis + QWord(Limits.MaxMillis) - QWord(Limits.ElapsedMillis);
  if Limits.ElapsedMillis >= Limits.MaxMillis then
    Deadline := Millis;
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
      Limits := CompileLimits;
      StartLimits;
      Comp := TPSPascalCompiler.Create;
      try
        Comp.OnUses := CompilerOnUses;
        Output := '';
        if Comp.Compile(Src) and Comp.GetOutput(Output) and not HeapOver then
        begin
          Send(Code, Ctx, Output);
          Result := TLPS_OK;
        end
        else if HeapOver then
          Send(Messages, Ctx, MemoryLimitText)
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
        if HeapOver then
          Send(Messages, Ctx, MemoryLimitText)
        else
          Send(Messages, Ctx, AnsiString(E.Message));
      end;
    end;
  finally
    EndLimits;
    LeaveEngine(State);
  end;
end;

function RunLoaded(Exec: TLimitedExec; var Text: AnsiString; var Position: Cardinal): Integer;
var
  Ok: Boolean;
begin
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
  Before, Cap: Int64;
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
      { The globals that loading creates count against the heap limit. }
      StartLimits;
      SetString(Data, Code, Len);
      Exec := TLimitedExec.Create;
      try
        Exec.RegisterDelphiFunction(@TLWrite, 'TLWRITE', cdRegister);
        Exec.RegisterDelphiFunction(@TLWriteln, 'TLWRITELN', cdRegister);
        Exec.RegisterFunctionName('TLGETTAGRESULT', TLGetTagResult, nil, nil);
        Exec.RegisterDelphiFunction(@TLAddTagResult, 'TLADDTAGRESULT', cdRegister);
        { Registered after the engine's built-ins, so these are found first. }
        Exec.RegisterFunctionName('STRTOFLOAT', RegionalStrToFloat, nil, nil);
        Exec.RegisterFunctionName('FLOATTOSTR', RegionalFloatToStr, nil, nil);
        Exec.OnRunLine := RunLineHook;
        if Exec.LoadData(Data) then
        begin
          { The stacks are bounded by the stack limit, not the heap limit. }
          Before := HeapUsed;
          Cap := HeapCap;
          HeapCap := 0;
          if Limits.MaxStack > 0 then
            Exec.ReserveStacks(Limits.MaxStack + STACK_MARGIN)
          else
            Exec.ReserveStacks(MAX_STACK_RESERVE div 16);
          HeapCap := Cap;
          Inc(HeapBase, HeapUsed - Before);
          Result := RunLoaded(Exec, Text, Position);
        end
        else if HeapOver then
        begin
          Text := MemoryLimitText;
          Result := TLPS_RUN_FAILED;
        end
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

procedure tlps_compile_limits(ALimits: PLimits); cdecl;
begin
  FillChar(CompileLimits, SizeOf(CompileLimits), 0);
  if ALimits <> nil then
    CompileLimits.MaxMemory := ALimits^.MaxMemory;
end;

exports
  tlps_declare,
  tlps_compile,
  tlps_compile_limits,
  tlps_run,
  tlps_stop;

begin
  { Keep the runtime's own FPU resets from unmasking exceptions. }
  Default8087CW := Default8087CW or $3F;
  DefaultMXCSR := DefaultMXCSR or $1F80;
  { The runtime's heap formats a new chunk from the system for small blocks
    unless it holds this many free ones: kept at 4, every run faulted in
    fresh pages for the small blocks it freed again at its end. }
  MaxKeptOSChunks := 64;
  InstallCountingHeap;
end.
